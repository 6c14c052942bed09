/*
 * symbol.cpp: the symbol tables of the program: variables (SYMTAB),
 * functions (FUNCTAB), the two special arrays themselves, and the
 * parameters of the function being compiled, each an ordinary array
 * keyed by name. Lookup order, install and removal, the variable and
 * function lists of the dumps and the debugger, PROCINFO["identifiers"]
 * and the release of everything at exit. The arrays are array/'s, made
 * and listed through the array hooks.
 */
#include "core/awk.h"

#include <cstring>
#include <initializer_list>

Node *(*make_array_hook)();
void (*null_array_hook)(Node *symbol);
Node **(*assoc_list_hook)(Node *array, const char *sort_str, int sort_ctxt, size_t *count);

/* A name as a subscript for a search; a search keeps no reference to it. */
struct NameKey {
	Node node;
	explicit NameKey(const char *name)
	{
		memset(&node, 0, sizeof(node));
		node.type = Node_val;
		node.stptr = const_cast<char *>(name);
		node.stlen = strlen(name);
		node.stfmt = -1;
		node.refcount = 1;
		node.flags = STRING | STRCUR;
	}
};

void init_symbol_table()
{
	symbol_state.global_table = make_array_hook();
	symbol_state.param_table = make_array_hook();
	symbol_state.installing_specials = true;
	symbol_state.func_table = install_symbol(estrdup("FUNCTAB", 7), Node_var_array);
	symbol_state.symbol_table = install_symbol(estrdup("SYMTAB", 6), Node_var_array);
	symbol_state.installing_specials = false;
}

Node *lookup(const char *name)
{
	NameKey key(name);
	Node *tables[] = { symbol_state.param_table, symbol_state.global_table, symbol_state.func_table, symbol_state.symbol_table };
	for (Node *table : tables) {
		if (table == symbol_state.global_table && (do_posix() || do_traditional()))
			continue;
		if (table->table_size == 0)
			continue;
		Node *n = in_array(table, &key.node);
		if (n != nullptr)
			return n;
	}
	return nullptr;
}

Node *make_symbol(char *name, NodeType type)
{
	Node *r = getnode();
	memset(r, 0, sizeof(*r));
	r->type = type;
	r->vname = name;
	if (type == Node_var_array)
		null_array_hook(r);
	else if (type == Node_var)
		r->var_value = dupnode(Nnull_string);
	return r;
}

static Node *table_for(NodeType type)
{
	if (type == Node_param_list)
		return symbol_state.param_table;
	if (type == Node_func || type == Node_ext_func)
		return symbol_state.func_table;
	return symbol_state.installing_specials ? symbol_state.global_table : symbol_state.symbol_table;
}

/* The first parameter cell of a name among the functions being compiled. */
static Node *find_param(const char *name)
{
	NameKey key(name);
	return in_array(symbol_state.param_table, &key.node);
}

Node *install(char *name, Node *parm, NodeType type)
{
	Node *table = table_for(type);
	Node *r = parm;
	if (r == nullptr) {
		r = make_symbol(name, type);
		if (type == Node_func)
			symbol_state.func_count++;
		if (type != Node_ext_func && table != symbol_state.global_table)
			symbol_state.var_count++;
	}

	Node *prev = type == Node_param_list ? find_param(name) : nullptr;
	if (prev != nullptr) {
		/* the first parameter of a name stays the one found */
		r->dup_next = prev->dup_next;
		prev->dup_next = r;
	} else {
		Node *subs = make_string(name, strlen(name));
		Node **lhs = assoc_lookup(table, subs);
		unref(subs);
		unref(*lhs);
		*lhs = r;
	}
	if (symbol_state.install_func != nullptr)
		symbol_state.install_func(r);
	return r;
}

Node *install_symbol(char *name, NodeType type)
{
	return install(name, nullptr, type);
}

Node **make_params(char **pnames, int pcount)
{
	if (pcount <= 0 || pnames == nullptr)
		return nullptr;
	Node **parms;
	ezalloc(parms, Node **, pcount * sizeof(Node *), "make_params");
	for (int i = 0; i < pcount; i++) {
		Node *p = getnode();
		memset(p, 0, sizeof(*p));
		p->type = Node_param_list;
		p->vname = pnames[i];
		p->param_index = i;
		parms[i] = p;
	}
	return parms;
}

void install_params(Node *func)
{
	for (long i = 0; func->parms != nullptr && i < func->param_cnt; i++)
		install(func->parms[i]->vname, func->parms[i], Node_param_list);
}

/*
 * Takes one parameter cell out of its name's chain; the others of that
 * name (another function's, installed at the same time) stay. Parameter
 * cells are not counted values: they are taken out, never released.
 */
static bool remove_param(Node *p)
{
	NameKey key(p->vname);
	Node *entry = in_array(symbol_state.param_table, &key.node);
	if (entry == p) {
		if (p->dup_next == nullptr) {
			symbol_state.param_table->array_func->remove(symbol_state.param_table, &key.node);
		} else {
			Node *subs = make_string(p->vname, strlen(p->vname));
			*assoc_lookup(symbol_state.param_table, subs) = p->dup_next;
			unref(subs);
		}
		p->dup_next = nullptr;
		return true;
	}
	for (; entry != nullptr; entry = entry->dup_next)
		if (entry->dup_next == p) {
			entry->dup_next = p->dup_next;
			p->dup_next = nullptr;
			return true;
		}
	return false;
}

void remove_params(Node *func)
{
	for (long i = func->param_cnt - 1; func->parms != nullptr && i >= 0; i--)
		(void) remove_param(func->parms[i]);
}

Node *remove_symbol(Node *r)
{
	Node *table = r->type == Node_func || r->type == Node_ext_func ? symbol_state.func_table : symbol_state.symbol_table;
	NameKey key(r->vname);
	/* another symbol of the same name is not this one */
	if (in_array(table, &key.node) != r)
		return nullptr;
	Node *copy = getnode();
	*copy = *r;
	table->array_func->remove(table, &key.node);
	freenode(r);
	return copy;
}

bool destroy_symbol(Node *r)
{
	if (r->type == Node_param_list)
		return remove_param(r);
	Node *copy = remove_symbol(r);
	if (copy == nullptr)
		return false;
	switch (copy->type) {
	case Node_var:
		unref(copy->var_value);
		break;
	case Node_var_array:
		assoc_clear(copy);
		break;
	case Node_func:
		for (long i = 0; copy->parms != nullptr && i < copy->param_cnt; i++) {
			efree(copy->parms[i]->vname);
			freenode(copy->parms[i]);
		}
		efree(copy->parms);
		break;
	case Node_ext_func:
		bcfree(copy->code_ptr);
		break;
	default:
		break;
	}
	efree(copy->vname);
	freenode(copy);
	return true;
}

static int compare_names(const void *p1, const void *p2)
{
	const Node *t1 = *static_cast<Node *const *>(p1);
	const Node *t2 = *static_cast<Node *const *>(p2);
	return strcmp(t1->vname, t2->vname);
}

Node **get_symbols(SymbolKind what, bool sort)
{
	Node *table = what == FUNCTION ? symbol_state.func_table : symbol_state.symbol_table;
	size_t n;
	Node **list = assoc_list_hook(table, "@unsorted", SORT_ASORTI, &n);
	Node **result;
	emalloc(result, Node **, (n + 1) * sizeof(Node *), "get_symbols");
	size_t count = 0;
	for (size_t i = 0; i < n; i++) {
		unref(list[2 * i]);
		Node *r = list[2 * i + 1];
		if (what == FUNCTION ? r->type == Node_ext_func : r->type == Node_val)
			continue;
		result[count++] = r;
	}
	result[count] = nullptr;
	efree(list);
	if (sort && count > 1)
		qsort(result, count, sizeof(Node *), compare_names);
	return result;
}

int foreach_func(Node **table, int (*pfunc)(Instruction *, void *), void *data)
{
	for (Node **p = table; *p != nullptr; p++) {
		int ret = pfunc((*p)->code_ptr, data);
		if (ret != 0)
			return ret;
	}
	return 0;
}

/* --------------------------------------------------- PROCINFO identifiers */

/* Marks untyped globals that the code uses as arrays, so they list as arrays. */
static void mark_array_uses(Instruction *code, Node *used)
{
	for (Instruction *pc = code; pc != nullptr; pc = pc->next) {
		if (pc->opcode != Op_push_array || pc->memory == nullptr || pc->memory->type != Node_var_new)
			continue;
		NameKey key(pc->memory->vname);
		assoc_lookup(used, &key.node);
	}
}

static Node *identifier_kind(const Node *r, const Node *used_as_array)
{
	static Node *texts[5];
	static const char *const names[5] = { "scalar", "array", "untyped", "user", "extension" };
	int which;
	switch (r->type) {
	case Node_var: which = 0; break;
	case Node_var_array: which = 1; break;
	case Node_var_new: {
		NameKey key(r->vname);
		which = in_array(const_cast<Node *>(used_as_array), &key.node) != nullptr ? 1 : 2;
		break;
	}
	case Node_func: which = 3; break;
	case Node_ext_func: which = 4; break;
	default: return nullptr;
	}
	if (texts[which] == nullptr)
		texts[which] = make_string(names[which], strlen(names[which]));
	return texts[which];
}

/*
 * A variable the program uses as an array is still untyped until the
 * run reaches that use; the code is scanned so that it lists as "array".
 */
void load_symbols()
{
	if (PROCINFO_node == nullptr)
		return;
	Node *subs = make_string("identifiers", 11);
	Node **aptr = assoc_lookup(PROCINFO_node, subs);
	unref(subs);
	Node *sym_array = *aptr;
	if (sym_array->type == Node_var_array)
		assoc_clear(sym_array);
	else {
		unref(sym_array);
		sym_array = make_array_hook();
		sym_array->vname = estrdup("identifiers", 11);
		sym_array->parent_array = PROCINFO_node;
		*aptr = sym_array;
	}

	Node *used = make_array_hook();
	mark_array_uses(code_block, used);
	size_t nf;
	Node **funcs = assoc_list_hook(symbol_state.func_table, "@unsorted", SORT_ASORTI, &nf);
	for (size_t i = 0; i < nf; i++)
		if (funcs[2 * i + 1]->type == Node_func)
			mark_array_uses(funcs[2 * i + 1]->code_ptr, used);
	for (size_t i = 0; i < 2 * nf; i += 2)
		unref(funcs[i]);
	efree(funcs);

	for (Node *table : { symbol_state.func_table, symbol_state.symbol_table, symbol_state.global_table }) {
		size_t n;
		Node **list = assoc_list_hook(table, "@unsorted", SORT_ASORTI, &n);
		for (size_t i = 0; i < n; i++) {
			Node *text = identifier_kind(list[2 * i + 1], used);
			if (text != nullptr) {
				Node **lhs = assoc_lookup(sym_array, list[2 * i]);
				unref(*lhs);
				*lhs = dupnode(text);
			}
			unref(list[2 * i]);
		}
		efree(list);
	}
	assoc_clear(used);
	freenode(used);
}

void release_all_vars()
{
	assoc_clear(symbol_state.symbol_table);
	assoc_clear(symbol_state.func_table);
	assoc_clear(symbol_state.global_table);
}
