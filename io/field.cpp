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

Node **fields_arr;
bool field0_valid = true;
int32_t NF = -1;
int64_t NR, FNR;
int32_t parse_high_water;

int32_t nf_high_water;
static long fields_room = 1;	/* slots allocated in fields_arr */
static char *parse_extent;	/* where splitting of $0 stopped */
static Node *save_FS;		/* the FS the record in hand is split with */
bool resave_fs;
static Node *databuf_owner;	/* owns the record buffer of set_record; one reference here */
static size_t databuf_size;
Node *record_text;		/* owns the text of $0 and its fields; one reference here */
Node *field0_owner;		/* holds $0's text when $0 owns none: the record buffer or an input buffer */

/* A slot past the split fields: a node of its own copied from Null_field. */
static Node *null_field_copy()
{
	Node *n = getnode();
	*n = *Null_field;
	return n;
}

/* Slot i goes back to an empty field: made over in place when the array
 * alone holds it and it owns nothing, as a split field does. */
static void drop_field(long i)
{
	Node *n = fields_arr[i];
	if (n->refcount == 1 && (n->flags & (MALLOC | WSTRCUR)) == 0) {
		/* Only the text and the number of a field differ from Null_field. */
		n->flags = Null_field->flags;
		n->stptr = Null_field->stptr;
		n->stlen = 0;
		n->numval = 0;
		return;
	}
	unref(n);
	fields_arr[i] = null_field_copy();
}

/* record_text becomes the owner of $0's text: $0 itself when it owns its
 * text, else the storage that set_record or set_record_view put it in. */
static void take_record_text()
{
	/* Every $0 but those is a stored value, which owns its text. */
	Node *owner = (fields_arr[0]->flags & MALLOC) != 0 ? fields_arr[0] : field0_owner;
	assert(owner != nullptr);
	owner->refcount++;
	unref(record_text);
	record_text = owner;
}

void init_fields()
{
	emalloc(fields_arr, Node **, sizeof(Node *), "init_fields");
	fields_arr[0] = dupnode(Nnull_string);
	parse_extent = fields_arr[0]->stptr;
	save_FS = dupnode(FS_node->var_value);
	Null_field = getnode();
	*Null_field = *Nnull_string;
	Null_field->refcount = 1;
	Null_field->flags = FIELD | STRCUR | STRING;
	field0_valid = true;
	take_record_text();
}

/* The slots and their nodes must fit in memory: a huge field number is
 * refused here rather than by the system killing the process. */
static void check_fields_room(long num)
{
	double need = (num + 1.0) * sizeof(Node *) + (num - nf_high_water) * static_cast<double>(sizeof(Node));
	double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
	if (num >= INT32_MAX || (memory > 0 && need > memory))
		fatal(_("%s: %s: can't allocate %ld bytes of memory (%s)"), "grow_fields_arr", "fields_arr",
		      static_cast<long>(need), strerror(ENOMEM));
}

void grow_fields_arr(long num)
{
	if (num >= fields_room) {
		check_fields_room(num);
		/* Room doubles, so splitting a record of many fields stays linear. */
		long room = fields_room * 2 > num ? fields_room * 2 : num + 1;
		erealloc(fields_arr, Node **, room * sizeof(Node *), "grow_fields_arr");
		fields_room = room;
	}
	for (long t = nf_high_water + 1; t <= num; t++)
		fields_arr[t] = null_field_copy();
	nf_high_water = static_cast<int32_t>(num);
}

void set_field(long num, char *str, long len, Node *)
{
	store_field(num, str, len);
}

/* Forgets the split fields of the record in hand. */
static inline void forget_fields()
{
	NF = -1;
	for (long i = 1; i <= parse_high_water; i++)
		drop_field(i);
	parse_high_water = 0;
	if (resave_fs) {
		resave_fs = false;
		unref(save_FS);
		save_FS = dupnode(FS_node->var_value);
	}
	field0_valid = true;
}

void reset_record()
{
	fields_arr[0] = force_string(fields_arr[0]);
	forget_fields();
	take_record_text();
}

/* The record buffer, with room for length bytes and a sentinel, held by
 * record_text: the one in hand while nothing but the record reads it, else
 * a new one (a field's value read from the old record keeps that alive). */
static char *record_buffer(size_t length)
{
	if (record_text != databuf_owner || databuf_owner->refcount > 2) {
		unref(record_text);
		if (databuf_owner != nullptr && databuf_owner->refcount > 1) {
			unref(databuf_owner);
			databuf_owner = nullptr;
		}
		if (databuf_owner == nullptr) {
			databuf_size = 512;
			while (databuf_size <= length)
				databuf_size *= 2;
			char *buf;
			ezalloc(buf, char *, databuf_size, "set_record");
			databuf_owner = make_str_node(buf, 0, STR_ADOPT);
		}
		record_text = databuf_owner;
		record_text->refcount++;
	}
	if (length >= databuf_size) {
		do
			databuf_size *= 2;
		while (databuf_size <= length);
		erealloc(databuf_owner->stptr, char *, databuf_size, "set_record");
		memset(databuf_owner->stptr, 0, databuf_size);
	}
	return databuf_owner->stptr;
}

/* The node of a new $0, the split fields forgotten: the old one made over
 * in place when the record alone holds it and it owns no text. */
static Node *new_field0()
{
	forget_fields();
	Node *n = fields_arr[0];
	if (n->refcount == 1 && n->type == Node_val && (n->flags & MALLOC) == 0) {
		free_wstr(n);
		return n;
	}
	unref(n);
	n = getnode();
	n->refcount = 1;
	n->wstptr = nullptr;
	n->type = Node_val;
	fields_arr[0] = n;
	return n;
}

void set_record(const char *text, size_t length)
{
	Node *n = new_field0();
	char *buf = record_buffer(length);
	if (length > 0)
		memcpy(buf, text, length);
	field0_owner = databuf_owner;
	fill_field0(n, buf, length);
}

void set_record_view_slow(char *text, size_t length, Node *owner)
{
	Node *n = new_field0();
	if (record_text != owner) {
		owner->refcount++;
		unref(record_text);
		record_text = owner;
	}
	field0_owner = owner;
	fill_field0(n, text, length);
}

void invalidate_field0()
{
	field0_valid = false;
}

/* The new text of $0: fields 1 .. NF joined by OFS. */
void rebuild_record()
{
	Node *ofs = force_string(OFS_node->var_value);
	long tlen = 0;
	for (long i = NF; i > 0; i--) {
		Node *f = force_string(fields_arr[i]);
		fields_arr[i] = f;
		tlen += f->stlen;
	}
	tlen += (NF - 1) * static_cast<long>(ofs->stlen);
	if (tlen < 0)
		tlen = 0;

	char *ops;
	emalloc(ops, char *, tlen + 2, "rebuild_record");
	char *cops = ops;
	for (long i = 1; i <= NF; i++) {
		Node *f = fields_arr[i];
		free_wstr(f);
		memcpy(cops, f->stptr, f->stlen);
		cops += f->stlen;
		if (i != NF) {
			memcpy(cops, ofs->stptr, ofs->stlen);
			cops += ofs->stlen;
		}
	}
	*cops = '\0';
	Node *tmp = make_str_node(ops, tlen, STR_ADOPT);

	/* Re-point every non-empty field into the new text. */
	cops = ops;
	for (long i = 1; i <= NF; i++) {
		Node *r = fields_arr[i];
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
			fields_arr[i] = n;
		}
		cops += fields_arr[i]->stlen + ofs->stlen;
	}

	unref(fields_arr[0]);
	fields_arr[0] = tmp;
	field0_valid = true;
	take_record_text();
}

/* Splits $0 from parse_extent up to piece up_to; answers the new count. */
static long split_more(long up_to, bool in_middle, CompiledRegex *rp)
{
	Node *rec = fields_arr[0];
	size_t len = rec->stlen - (parse_extent - rec->stptr);
	return (*parse_field)(up_to, &parse_extent, len, save_FS, rp, set_field, nullptr, nullptr, in_middle);
}

Node **get_field(long requested, VarHook *assign)
{
	if (requested == 0) {
		if (!field0_valid) {
			/* The splitter picks its own expression: FS's or FPAT's. */
			if (NF == -1) {
				if (parse_high_water == 0)
					parse_extent = fields_arr[0]->stptr;
				NF = static_cast<int32_t>(split_more(FIELDS_WHOLE_RECORD, parse_high_water > 0, nullptr));
				parse_high_water = NF;
			}
			rebuild_record();
		}
		if (assign != nullptr)
			*assign = reset_record;
		return &fields_arr[0];
	}

	if (assign != nullptr)
		*assign = invalidate_field0;
	if (requested <= parse_high_water)
		return &fields_arr[requested];

	if (NF == -1) {
		bool in_middle = false;
		if (parse_high_water == 0)
			parse_extent = fields_arr[0]->stptr;
		else
			in_middle = true;
		parse_high_water = static_cast<int32_t>(split_more(requested, in_middle, nullptr));

		Node *rec = fields_arr[0];
		char *end = rec->stptr + rec->stlen;
		if (parse_extent == end)
			NF = parse_high_water;
		else if (parse_field == fpat_parse_field) {
			if (parse_extent > end || (parse_extent > rec->stptr && requested == FIELDS_WHOLE_RECORD))
				NF = parse_high_water;
			else if (parse_extent == rec->stptr)
				NF = 0;
		}
		if (requested == FIELDS_WHOLE_RECORD)
			requested = parse_high_water;
	}
	if (parse_high_water < requested) {
		if (assign == nullptr)
			return &Null_field;
		if (requested > nf_high_water)
			grow_fields_arr(requested);
		NF = static_cast<int32_t>(requested);
		parse_high_water = NF;
	}
	return &fields_arr[requested];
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
	if (NF == -1)
		(void) get_field(FIELDS_WHOLE_RECORD, nullptr);
	if (nf > nf_high_water)
		grow_fields_arr(nf);
	/* Fields past the new count are dropped. The slots a raise adds hold
	 * empty fields already (every slot past the split ones does) and now
	 * count as split, so that assigning one of them keeps NF. */
	for (long i = nf + 1; i <= parse_high_water; i++)
		drop_field(i);
	NF = static_cast<int32_t>(nf);
	parse_high_water = NF;
	field0_valid = false;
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
	NR = counter_value(NR_node, "NR");
}

void set_FNR()
{
	FNR = counter_value(FNR_node, "FNR");
}
