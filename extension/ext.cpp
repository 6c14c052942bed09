/*
 * ext.cpp: loading extension libraries and registering their functions:
 * new-style libraries (-l, @load) through their dl_load, old-style ones
 * through the extension() built-in and their init and unload functions;
 * the checks on extension function names; the fetching of an extension
 * call's arguments from the evaluation stack; the unload functions at
 * the end of the run. The function table itself is teskapi.cpp's.
 */
#include "extension/ext_int.h"
#include "core/instr.h"

#include "array/array.h"
#include "parser/parser.h"

#include <cstring>
#include <dlfcn.h>

using DlLoad = int (*)(const ExtensionApi *api, ExtId id);
using OldInit = Node *(*)(Node *obj, void *handle);
using Unload = void (*)();

/*
 * dlopen takes a name without a slash as a name to search the system's
 * library directories for; a library that the path search found in the
 * current directory is opened there and nowhere else.
 */
static void *open_library(const char *path)
{
	if (std::strchr(path, '/') != nullptr)
		return dlopen(path, RTLD_LAZY);
	size_t len = std::strlen(path);
	char *local;
	emalloc(local, char *, len + 3, "open_library");
	std::memcpy(local, "./", 2);
	std::memcpy(local + 2, path, len + 1);
	void *handle = dlopen(local, RTLD_LAZY);
	efree(local);
	return handle;
}

void load_ext(const char *lib_name)
{
	if (do_sandbox())
		fatal(_("extensions are not allowed in sandbox mode"));
	if (do_traditional() || do_posix())
		fatal(_("-l / @load are tesk extensions"));
	if (lib_name == nullptr)
		fatal(_("load_ext: received NULL lib_name"));
	void *handle = open_library(lib_name);
	if (handle == nullptr)
		fatal(_("load_ext: cannot open library `%s' (%s)\n"), lib_name, dlerror());
	DlLoad install = reinterpret_cast<DlLoad>(dlsym(handle, "dl_load"));
	if (install == nullptr)
		fatal(_("load_ext: library `%s': cannot call function `%s' (%s)\n"), lib_name, "dl_load", dlerror());
	if ((*install)(&api_impl, nullptr) == 0)
		warning(_("load_ext: library `%s' initialization routine `%s' failed\n"), lib_name, "dl_load");
}

/* Calls the init function of an old-style library; keeps its unload function. */
static Node *load_old_ext(SourceFile *s, const char *init_func, const char *fini_func, Node *obj)
{
	if (do_sandbox())
		fatal(_("extensions are not allowed in sandbox mode"));
	if (do_traditional() || do_posix())
		fatal(_("`extension' is a tesk extension"));
	if (s->path == nullptr)
		fatal(_("load_ext: received NULL lib_name"));
	if (init_func == nullptr || *init_func == '\0')
		init_func = "dlload";
	if (fini_func == nullptr || *fini_func == '\0')
		fini_func = "dlunload";

	void *handle = open_library(s->path);
	if (handle == nullptr)
		fatal(_("extension: cannot open library `%s' (%s)"), s->path, dlerror());
	OldInit init = reinterpret_cast<OldInit>(dlsym(handle, init_func));
	if (init == nullptr)
		fatal(_("extension: library `%s': cannot call function `%s' (%s)"), s->path, init_func, dlerror());

	Node *result = nullptr;
	if (obj != nullptr) {
		result = (*init)(obj, handle);
	} else {
		obj = make_string(s->path, std::strlen(s->path));
		unref((*init)(obj, handle));
		unref(obj);
	}
	s->unload_func = reinterpret_cast<Unload>(dlsym(handle, fini_func));
	return result;
}

Node *do_ext(int nargs)
{
	/* Owned texts: they are taken as NUL-terminated strings. */
	Node *fini = nargs == 3 ? force_string(POP_KEPT()) : nullptr;
	Node *init = nargs >= 2 ? force_string(POP_KEPT()) : nullptr;
	Node *name = force_string(POP_KEPT());

	Node *result = nullptr;
	bool already = false;
	SourceFile *s = add_srcfile(SOURCE_EXTLIB, name->stptr, symbol_state.srcfiles, &already, nullptr);
	if (s != nullptr)
		result = load_old_ext(s, init != nullptr ? init->stptr : nullptr,
				      fini != nullptr ? fini->stptr : nullptr, name);
	DEREF(name);
	unref(init);
	unref(fini);
	return result != nullptr ? result : dupnode(Nnull_string);
}

/* ------------------------------------------------------ registration */

bool is_letter(int c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_identifier_char(int c)
{
	return is_letter(c) || (c >= '0' && c <= '9');
}

/* The first character of name that cannot be in a function name, or 0. */
static int bad_name_char(const char *name)
{
	if (!is_letter(static_cast<unsigned char>(*name)))
		return static_cast<unsigned char>(*name);
	for (const char *p = name + 1; *p != '\0'; p++)
		if (!is_identifier_char(static_cast<unsigned char>(*p)))
			return static_cast<unsigned char>(*p);
	return 0;
}

static bool is_ext_function(const Node *symbol)
{
	return symbol->type == Node_ext_func || symbol->type == Node_old_ext_func;
}

/* The code of an extension function: its implementation and declared count. */
static Instruction *make_ext_code(BuiltinFunc func, long count)
{
	Instruction *code = bcalloc(Op_symbol, 1, 0);
	code->builtin = func;
	code->declared_args = count;
	return code;
}

bool make_builtin(const ExtensionFunction *func)
{
	const char *name = func->name;
	if (name == nullptr || *name == '\0')
		fatal(_("make_builtin: missing function name"));
	if (bad_name_char(name) != 0)
		return false;
	Node *symbol = lookup(name);
	if (symbol != nullptr) {
		if (symbol->type == Node_func)
			fatal(_("make_builtin: can't redefine function `%s'"), name);
		if (!is_ext_function(symbol))
			fatal(_("make_builtin: function name `%s' previously defined"), name);
		if (do_lint())
			lintwarn(_("make_builtin: function `%s' already defined"), name);
		return false;
	}
	if (check_special(name) >= 0)
		fatal(_("make_builtin: can't use tesk built-in `%s' as function name"), name);
	if (func->expected_args < 0)
		fatal(_("make_builtin: negative argument count for function `%s'"), name);

	/* The table's function type travels in the builtin operand; ext_call casts it back. */
	BuiltinFunc impl = reinterpret_cast<BuiltinFunc>(reinterpret_cast<void (*)()>(func->function));
	Instruction *code = make_ext_code(impl, func->expected_args);
	symbol = install_symbol(estrdup(name, std::strlen(name)), Node_ext_func);
	symbol->code_ptr = code;
	track_ext_func(name);
	return true;
}

void make_old_builtin(const char *name, BuiltinFunc func, int count)
{
	if (name == nullptr || *name == '\0')
		fatal(_("extension: missing function name"));
	int bad = bad_name_char(name);
	if (bad != 0)
		fatal(_("extension: illegal character `%c' in function name `%s'"), bad, name);
	Node *symbol = lookup(name);
	if (symbol != nullptr) {
		if (symbol->type == Node_func)
			fatal(_("extension: can't redefine function `%s'"), name);
		if (!is_ext_function(symbol))
			fatal(_("extension: function name `%s' previously defined"), name);
		if (do_lint())
			lintwarn(_("extension: function `%s' already defined"), name);
		return;
	}
	if (check_special(name) >= 0)
		fatal(_("extension: can't use tesk built-in `%s' as function name"), name);
	if (count < 0)
		fatal(_("make_builtin: negative argument count for function `%s'"), name);

	Instruction *code = make_ext_code(func, count);
	symbol = install_symbol(estrdup(name, std::strlen(name)), Node_old_ext_func);
	symbol->code_ptr = code;
}

/* ------------------------------------------------------- arguments */

/* The calling instruction, on top of the stack while an extension function runs. */
static Instruction *calling_instruction()
{
	return TOP()->code_ptr;
}

Node *get_argument(int i)
{
	Instruction *pc = calling_instruction();
	long actual = pc->expr_count;
	if (i < 0 || i >= ext_builtin_declared_args(pc) || i >= actual)
		return nullptr;
	Node *t = PEEK(actual - i);
	if (t->type == Node_param_list)
		t = param_local(t);
	if (t->type == Node_array_ref) {
		if (t->orig_array->type != Node_var)
			return t->orig_array;
		/* the variable became a scalar: it can no longer be an array */
		t->type = Node_var;
		t->var_value = dupnode(Nnull_string);
		return t;
	}
	if (t->type == Node_var)
		return Nnull_string;
	return t;
}

Node *get_actual_argument(int i, bool optional, bool want_array)
{
	Instruction *pc = calling_instruction();
	const char *fname = ext_builtin_name(pc);
	long declared = ext_builtin_declared_args(pc);

	Node *t = get_argument(i);
	if (t == nullptr) {
		if (i >= declared)
			fatal(_("function `%s' defined to take no more than %d argument(s)"), fname, (int) declared);
		if (optional)
			return nullptr;
		fatal(_("function `%s': missing argument #%d"), fname, i + 1);
	}
	if (t->type == Node_var_new) {
		if (want_array)
			return force_array(t, false);
		t->type = Node_var;
		t->var_value = dupnode(Nnull_string);
		return t->var_value;
	}
	if (want_array && t->type != Node_var_array)
		fatal(_("function `%s': argument #%d: attempt to use scalar as an array"), fname, i + 1);
	if (!want_array && t->type != Node_val)
		fatal(_("function `%s': argument #%d: attempt to use array as a scalar"), fname, i + 1);
	return t;
}

/* -------------------------------------------------------- end of run */

void close_extensions()
{
	if (symbol_state.srcfiles == nullptr)
		return;
	for (SourceFile *s = symbol_state.srcfiles->next; s != symbol_state.srcfiles; s = s->next) {
		if (s->kind != SOURCE_EXTLIB || s->unload_func == nullptr)
			continue;
		/* forgotten first, so that a fatal error inside it cannot call it again */
		Unload unload = s->unload_func;
		s->unload_func = nullptr;
		(*unload)();
	}
}
