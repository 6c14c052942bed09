/*
 * field.cpp: the current record ($0) and its fields. A new record is
 * kept as text; fields are split from it lazily, only as far as asked,
 * and point into the record text. Assigning a field or NF makes $0
 * stale; it is rebuilt with OFS when next read. Also the assign hooks
 * of NF, NR and FNR. The splitters themselves are in fieldsep.cpp.
 */
#include "io/io_int.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

IoState io_state;

/* A slot past the split fields: a node of its own copied from Null_field. */
static Node *null_field_copy()
{
	Node *n = getnode();
	*n = *Null_field;
	return n;
}

/* Slot i goes back to an empty field: made over in place when the array
 * alone holds it and it owns nothing, as a split field does. */
static void drop_field(Node **slot)
{
	Node *n = *slot;
	if (n->refcount == 1 && (n->flags & (MALLOC | WSTRCUR)) == 0) {
		/* Only the text and the number of a field differ from Null_field. */
		n->flags = Null_field->flags;
		n->stptr = Null_field->stptr;
		n->stlen = 0;
		n->numval = 0;
		return;
	}
	unref(n);
	*slot = null_field_copy();
}

/* record_text becomes the owner of $0's text: $0 itself when it owns its
 * text, else the storage that set_record or set_record_view put it in. */
static void take_record_text()
{
	/* Every $0 but those is a stored value, which owns its text. */
	Node *owner = (io_state.fields_arr[0]->flags & MALLOC) != 0 ? io_state.fields_arr[0] : io_state.field0_owner;
	assert(owner != nullptr);
	owner->refcount++;
	unref(io_state.record_text);
	io_state.record_text = owner;
}

void init_fields()
{
	emalloc(io_state.fields_arr, Node **, sizeof(Node *), "init_fields");
	io_state.fields_arr[0] = dupnode(Nnull_string);
	io_state.parse_extent = io_state.fields_arr[0]->stptr;
	io_state.save_FS = dupnode(FS_node->var_value);
	Null_field = getnode();
	*Null_field = *Nnull_string;
	Null_field->refcount = 1;
	Null_field->flags = FIELD | STRCUR | STRING;
	io_state.field0_valid = true;
	take_record_text();
}

/* The slots and their nodes must fit in memory: a huge field number is
 * refused here rather than by the system killing the process. */
static void check_fields_room(long num)
{
	double need = (num + 1.0) * sizeof(Node *) + (num - io_state.nf_high_water) * static_cast<double>(sizeof(Node));
	double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
	if (num >= INT32_MAX || (memory > 0 && need > memory))
		fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), "grow_fields_arr", "fields_arr",
		      static_cast<long>(need), strerror(ENOMEM));
}

void grow_fields_arr(long num)
{
	if (num >= io_state.fields_room) {
		check_fields_room(num);
		/* Room doubles, so splitting a record of many fields stays linear. */
		long room = io_state.fields_room * 2 > num ? io_state.fields_room * 2 : num + 1;
		erealloc(io_state.fields_arr, Node **, room * sizeof(Node *), "grow_fields_arr");
		io_state.fields_room = room;
	}
	Node **fields = io_state.fields_arr;
	for (long t = io_state.nf_high_water + 1; t <= num; t++)
		fields[t] = null_field_copy();
	io_state.nf_high_water = static_cast<int32_t>(num);
}

void set_field(long num, char *str, long len, Node *)
{
	store_field(num, str, len);
}

/* Forgets the split fields of the record in hand. */
static inline void forget_fields()
{
	io_state.NF = -1;
	/* In locals: a store to a field could be taken to change io_state. */
	Node **fields = io_state.fields_arr;
	for (long i = 1, high = io_state.parse_high_water; i <= high; i++)
		drop_field(&fields[i]);
	io_state.parse_high_water = 0;
	if (io_state.resave_fs) {
		io_state.resave_fs = false;
		unref(io_state.save_FS);
		io_state.save_FS = dupnode(FS_node->var_value);
	}
	io_state.field0_valid = true;
}

void reset_record()
{
	io_state.fields_arr[0] = force_string(io_state.fields_arr[0]);
	forget_fields();
	take_record_text();
}

/* The record buffer, with room for length bytes and a sentinel, held by
 * record_text: the one in hand while nothing but the record reads it, else
 * a new one (a field's value read from the old record keeps that alive). */
static char *record_buffer(size_t length)
{
	if (io_state.record_text != io_state.databuf_owner || io_state.databuf_owner->refcount > 2) {
		unref(io_state.record_text);
		if (io_state.databuf_owner != nullptr && io_state.databuf_owner->refcount > 1) {
			unref(io_state.databuf_owner);
			io_state.databuf_owner = nullptr;
		}
		if (io_state.databuf_owner == nullptr) {
			io_state.databuf_size = 512;
			while (io_state.databuf_size <= length)
				io_state.databuf_size *= 2;
			char *buf;
			ezalloc(buf, char *, io_state.databuf_size, "set_record");
			io_state.databuf_owner = make_str_node(buf, 0, STR_ADOPT);
		}
		io_state.record_text = io_state.databuf_owner;
		io_state.record_text->refcount++;
	}
	if (length >= io_state.databuf_size) {
		do
			io_state.databuf_size *= 2;
		while (io_state.databuf_size <= length);
		erealloc(io_state.databuf_owner->stptr, char *, io_state.databuf_size, "set_record");
		memset(io_state.databuf_owner->stptr, 0, io_state.databuf_size);
	}
	return io_state.databuf_owner->stptr;
}

/* The node of a new $0, the split fields forgotten: the old one made over
 * in place when the record alone holds it and it owns no text. */
static Node *new_field0()
{
	forget_fields();
	Node *n = io_state.fields_arr[0];
	if (n->refcount == 1 && n->type == Node_val && (n->flags & MALLOC) == 0) {
		free_wstr(n);
		return n;
	}
	unref(n);
	n = getnode();
	n->refcount = 1;
	n->wstptr = nullptr;
	n->type = Node_val;
	io_state.fields_arr[0] = n;
	return n;
}

void set_record(const char *text, size_t length)
{
	Node *n = new_field0();
	char *buf = record_buffer(length);
	if (length > 0)
		memcpy(buf, text, length);
	io_state.field0_owner = io_state.databuf_owner;
	fill_field0(n, buf, length);
}

void set_record_view_slow(char *text, size_t length, Node *owner)
{
	Node *n = new_field0();
	if (io_state.record_text != owner) {
		owner->refcount++;
		unref(io_state.record_text);
		io_state.record_text = owner;
	}
	io_state.field0_owner = owner;
	fill_field0(n, text, length);
}

void invalidate_field0()
{
	io_state.field0_valid = false;
}

/* The new text of $0: fields 1 .. NF joined by OFS. */
void rebuild_record()
{
	Node *ofs = force_string(OFS_node->var_value);
	long tlen = 0;
	for (long i = io_state.NF; i > 0; i--) {
		Node *f = force_string(io_state.fields_arr[i]);
		io_state.fields_arr[i] = f;
		tlen += f->stlen;
	}
	tlen += (io_state.NF - 1) * static_cast<long>(ofs->stlen);
	if (tlen < 0)
		tlen = 0;

	char *ops;
	emalloc(ops, char *, tlen + 2, "rebuild_record");
	char *cops = ops;
	for (long i = 1; i <= io_state.NF; i++) {
		Node *f = io_state.fields_arr[i];
		free_wstr(f);
		memcpy(cops, f->stptr, f->stlen);
		cops += f->stlen;
		if (i != io_state.NF) {
			memcpy(cops, ofs->stptr, ofs->stlen);
			cops += ofs->stlen;
		}
	}
	*cops = '\0';
	Node *tmp = make_str_node(ops, tlen, STR_ADOPT);

	/* Re-point every non-empty field into the new text. */
	cops = ops;
	for (long i = 1; i <= io_state.NF; i++) {
		Node *r = io_state.fields_arr[i];
		if (r->stlen > 0) {
			Node *n = getnode();
			if ((r->flags & FIELD) != 0) {
				*n = *r;
				n->flags &= ~(MALLOC | STRING);
			} else {
				*n = *Null_field;
				n->stlen = r->stlen;
				if ((r->flags & (NUMCUR | NUMBER)) != 0) {
					n->flags |= r->flags & (NUMCUR | NUMBER);
					n->numval = r->numval;
				}
			}
			n->stptr = cops;
			unref(r);
			io_state.fields_arr[i] = n;
		}
		cops += io_state.fields_arr[i]->stlen + ofs->stlen;
	}

	unref(io_state.fields_arr[0]);
	io_state.fields_arr[0] = tmp;
	io_state.field0_valid = true;
	take_record_text();
}

/* Splits $0 from parse_extent up to piece up_to; answers the new count. */
static long split_more(long up_to, bool in_middle, CompiledRegex *rp)
{
	Node *rec = io_state.fields_arr[0];
	size_t len = rec->stlen - (io_state.parse_extent - rec->stptr);
	return (*io_state.parse_field)(up_to, &io_state.parse_extent, len, io_state.save_FS, rp, set_field, nullptr, nullptr, in_middle);
}

Node **get_field(long requested, VarHook *assign)
{
	if (requested == 0) {
		if (!io_state.field0_valid) {
			/* The splitter picks its own expression: FS's or FPAT's. */
			if (io_state.NF == -1) {
				if (io_state.parse_high_water == 0)
					io_state.parse_extent = io_state.fields_arr[0]->stptr;
				io_state.NF = static_cast<int32_t>(split_more(FIELDS_WHOLE_RECORD, io_state.parse_high_water > 0, nullptr));
				io_state.parse_high_water = io_state.NF;
			}
			rebuild_record();
		}
		if (assign != nullptr)
			*assign = reset_record;
		return &io_state.fields_arr[0];
	}

	if (assign != nullptr)
		*assign = invalidate_field0;
	if (requested <= io_state.parse_high_water)
		return &io_state.fields_arr[requested];

	if (io_state.NF == -1) {
		bool in_middle = false;
		if (io_state.parse_high_water == 0)
			io_state.parse_extent = io_state.fields_arr[0]->stptr;
		else
			in_middle = true;
		io_state.parse_high_water = static_cast<int32_t>(split_more(requested, in_middle, nullptr));

		Node *rec = io_state.fields_arr[0];
		char *end = rec->stptr + rec->stlen;
		if (io_state.parse_extent == end)
			io_state.NF = io_state.parse_high_water;
		else if (io_state.parse_field == fpat_parse_field) {
			if (io_state.parse_extent > end || (io_state.parse_extent > rec->stptr && requested == FIELDS_WHOLE_RECORD))
				io_state.NF = io_state.parse_high_water;
			else if (io_state.parse_extent == rec->stptr)
				io_state.NF = 0;
		}
		if (requested == FIELDS_WHOLE_RECORD)
			requested = io_state.parse_high_water;
	}
	if (io_state.parse_high_water < requested) {
		if (assign == nullptr)
			return &Null_field;
		if (requested > io_state.nf_high_water)
			grow_fields_arr(requested);
		io_state.NF = static_cast<int32_t>(requested);
		io_state.parse_high_water = io_state.NF;
	}
	return &io_state.fields_arr[requested];
}

void set_NF()
{
	double d = force_number(NF_node->var_value)->numval;
	int64_t nf;
	if (!double_to_bounded_int(d, 0, MAX_FIELD, &nf)) {
		if (d < 0)
			fatal(_("NF set to negative value"));
		fatal(_("%s set to out-of-range value %g"), "NF", d);
	}
	/* The fields kept are those of the whole record. */
	if (io_state.NF == -1)
		(void) get_field(FIELDS_WHOLE_RECORD, nullptr);
	if (nf > io_state.nf_high_water)
		grow_fields_arr(nf);
	/* Fields past the new count are dropped. The slots a raise adds hold
	 * empty fields already (every slot past the split ones does) and now
	 * count as split, so that assigning one of them keeps NF. */
	for (long i = nf + 1; i <= io_state.parse_high_water; i++)
		drop_field(&io_state.fields_arr[i]);
	io_state.NF = static_cast<int32_t>(nf);
	io_state.parse_high_water = io_state.NF;
	io_state.field0_valid = false;
}

/* A counter's new value: the number truncated toward zero; a count that
 * no double holds exactly is refused. */
static int64_t counter_value(Node *var, const char *name)
{
	double d = force_number(var->var_value)->numval;
	int64_t count;
	if (!double_to_bounded_int(d, -EXACT_INTEGER_LIMIT, EXACT_INTEGER_LIMIT, &count))
		fatal(_("%s set to out-of-range value %g"), name, d);
	return count;
}

void set_NR()
{
	io_state.NR = counter_value(NR_node, "NR");
}

void set_FNR()
{
	io_state.FNR = counter_value(FNR_node, "FNR");
}
