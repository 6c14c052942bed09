/*
 * awk.h: the records and names that every subsystem of tesk shares:
 * the value cell Node with its types and flags, the Instruction and its
 * opcodes, compilation contexts with their program sources, the run
 * modes, the special-variable table row, the array method table, the
 * evaluation stack, and the global run state. Each subsystem's own
 * functions are declared in the header of its folder; the functions of
 * the runtime core (values, conversions, diagnostics) are declared here.
 *
 * The runtime core is the lowest layer: it includes no other folder's
 * header. Where it must reach a higher layer at run time it calls one of
 * the hooks at the end of this file, which that layer registers at
 * start-up.
 *
 * Each subsystem keeps its mutable state in records of its own, one
 * instance each:
 *   run_modes     RunModes       the run modes and command line (here)
 *   core_state    CoreState      run status, source position, output
 *                                stream, special-variable texts, locale (here)
 *   eval_state    EvalState      the evaluation stack, the running frame and
 *                                the interpreter entry (here)
 *   symbol_state  SymbolState    symbol tables and contexts (here)
 *   array_state   ArrayState     array/array.h
 *   lexer         LexerState     parser/parse_int.h
 *   parse_state   ParserState    parser/parse_int.h
 *   run_state     RunState       interp/interp.h
 *   io_state      IoState        io/io.h
 *   ext_state     ExtensionState extension/ext.h
 *   pp_state      PrinterState   profile/profile.h
 *   regex_state   RegexState     regex/re.h
 *   dfa_shared    DfaShared      regex/dfa_internal.h
 *   regex_engine  RegexEngineState regex/regex.h
 *   builtin_state BuiltinState   builtin/builtin.h
 *   dbg           DebuggerState  debug/debug_int.h
 */
#ifndef TESK_CORE_AWK_H
#define TESK_CORE_AWK_H

#include "core/bytes.h"
#include "core/opcodes.h"

#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <sys/stat.h>
#include <sys/types.h>

struct Node;
struct Instruction;
struct ArrayMethods;
struct CompiledRegex;
struct BreakPoint;
struct ForInList;

/* ---------------------------------------------------------------- types */

enum NodeType : uint32_t {
	Node_illegal,
	Node_val,
	Node_regex,
	Node_dynregex,
	Node_var,
	Node_var_array,
	Node_var_new,
	Node_param_list,
	Node_func,
	Node_ext_func,
	Node_old_ext_func,
	Node_array_ref,
	Node_array_tree,
	Node_array_leaf,
	Node_dump_array,
	Node_arrayfor,
	Node_frame,
	Node_instruction,
	Node_final
};

enum NodeFlag : uint32_t {
	MALLOC = 0x1,
	STRING = 0x2,
	STRCUR = 0x4,
	NUMCUR = 0x8,
	NUMBER = 0x10,
	MAYBE_NUM = 0x20,
	FIELD = 0x40,
	INTLSTR = 0x80,
	NUMINT = 0x100,
	INTIND = 0x200,
	WSTRCUR = 0x400,
	MPFN = 0x800,
	MPZN = 0x1000,
	NO_EXT_SET = 0x2000,
	ARRAYMAXED = 0x4000,
	HALFHAT = 0x8000,
	XARRAY = 0x10000,
	VIEW = 0x20000,		/* a field's value reading the record's text; text_owner holds it */
	CHARCNT = 0x40000,	/* wstlen holds the text's character count (set with WSTRCUR too) */
	WALKED = 0x80000	/* a character position was found by walking the text from its start */
};

/* Flags of a regex node's regex_flags word, beside its compile count. */
enum RegexFlag : uint32_t {
	REGEX_CASE_FOLDED = 1,	/* compiled while IGNORECASE was on */
	REGEX_CONSTANT = 2,
	REGEX_FS_DEFAULT = 4,
	REGEX_FS_REGEX = 8,
	REGEX_PREV_FOLDED = 16	/* the node's previous compiled form was folded */
};

using BuiltinFunc = Node *(*)(int nargs);
using VarHook = void (*)();

/*
 * The value cell. Eight payload words at fixed positions, then type and
 * flags. Old-style extension libraries work on cells directly, so the
 * word of every field is fixed; kinds that share a word share a union.
 */
struct Node {
	union {	/* word 0 */
		double numval;
		Node *regex_text;
		Node *var_value;
		const ArrayMethods *array_func;
		long array_base;	/* first integer of a compact array tree or leaf */
		long param_index;
		long param_cnt;
		Node *orig_array;
		long dump_depth;
		long cur_idx;
		Instruction *call_instr;
		Node *cell_symbol;
	};
	union {	/* word 1 */
		CompiledRegex *regex_compiled;
		VarHook update_func;
		void *nodes;
		Node *dup_next;
		Instruction *code_ptr;
		Node *prev_array;
		ForInList *for_list;
		Node **stack;
		Node *link;
		Node *text_owner;	/* Node_val with VIEW: the value whose text it reads */
	};
	union {	/* word 2 */
		char *stptr;
		Node *regex_expr;
		VarHook assign_func;
		Node *parent_array;
		Node *func_node;
		long dump_indent;
	};
	union {	/* word 3 */
		size_t stlen;
		Node *regex_prev_text;	/* regex node: the text of the form compiled before the current one */
		char *vname;
		char *saved_source;
		char *pp_text;
	};
	union {	/* word 4 */
		int32_t refcount;
		size_t array_capacity;
		size_t pp_len;
		long for_hold;		/* Node_arrayfor: the loop holds deleted sub-arrays */
		long word4;
	};
	union {	/* word 5 */
		int stfmt;
		Node *xarray;
		Node **parms;
		Node *for_array;
		double *leaf_numbers;	/* Node_array_leaf: unboxed numbers beside its slots */
		long word5;
	};
	union {	/* word 6 */
		wchar_t *wstptr;
		CompiledRegex *regex_prev_compiled;	/* regex node: that form */
		size_t array_size;
		long num_tail_calls;
	};
	union {	/* word 7 */
		size_t wstlen;
		size_t table_size;
		uint32_t regex_flags;
		size_t for_list_size;
		long marker_index;
	};
	NodeType type;
	uint32_t flags;
};

/* The compile count of a regex node lives in the high half of its flags word. */
inline uint32_t &regex_compile_count(Node *n) { return reinterpret_cast<uint32_t *>(&n->regex_flags)[1]; }

/* ------------------------------------------------------------- opcodes */

/* Substitution flags of Op_sub_builtin. */
enum { GSUB = 1, GENSUB = 2, LITERAL = 4 };
/* Concatenation flags of Op_concat. */
enum { CSUBSEP = 1, CLEADVAR = 2 };
/* Lint kinds of Op_lint. */
enum { LINT_illegal, LINT_assign_in_cond, LINT_no_effect };
/* Redirection kinds (redir_type) of print, printf and getline, which io/ resolves. */
enum RedirKind {
	REDIR_OUTPUT = 1,
	REDIR_APPEND = 2,
	REDIR_PIPE_OUT = 3,
	REDIR_PIPE_IN = 4,
	REDIR_INPUT = 5,
	REDIR_TWO_WAY = 6
};

/*
 * One instruction slot. The two operand words are named by what the
 * opcode keeps there; a wide instruction (two or three slots allocated
 * together, core/opcodes.h gives each opcode's width) keeps its extra
 * operands in the later slots, reached through the accessors of
 * core/instr.h. Which opcode uses which name is listed by each member.
 */
struct Instruction {
	Instruction *next;
	union {	/* operand 1 */
		Node *memory;			/* pushes, matches, Op_store_var, Op_token constants */
		Node *line_filter;		/* Op_get_record slot 2: the regex of a line filter, or none */
		Instruction *target_jmp;	/* jumps, and/or, case, ranges, for-in, next */
		Instruction *lasti;		/* Op_list header: the last instruction */
		char *func_name;		/* calls; Op_ext_builtin slot 2 */
		char *lextok;			/* Op_token text */
		BuiltinFunc builtin;		/* Op_builtin, Op_symbol of an extension */
		void *ext_function;		/* Op_ext_builtin, Op_old_ext_builtin */
		long sub_count;			/* Op_subscript, Op_sub_array, Op_subscript_lhs */
		long sub_flags;			/* Op_sub_builtin */
		long concat_flag;		/* Op_concat */
		long redir_type;		/* print, printf, getline_redir, Op_symbol */
		long exec_count;		/* Op_exec_count */
		long lint_type;			/* Op_lint */
		long assign_ctxt;		/* Op_var_assign, Op_field_assign, Op_subscript_assign */
		Instruction *target_end;	/* Op_K_exit: the END marker */
		Instruction *target_newfile;	/* Op_get_record, Op_K_nextfile */
		Instruction *target_assign;	/* Op_field_spec_lhs */
		Instruction *target_continue;	/* loop markers */
		Instruction *target_beginfile;	/* Op_K_getline slot 2 */
		Instruction *then_start;	/* Op_K_if, Op_cond_exp as "?" */
		Instruction *else_end;		/* Op_K_else, Op_cond_exp as ":" */
		Instruction *cond_start;	/* loop markers, slot 2 */
		Instruction *case_start;	/* Op_K_switch slot 2 */
		Instruction *left_end;		/* Op_line_range slot 2 */
		Instruction *code_end;		/* Op_rule, Op_func slot 2 */
		char *source_file;		/* Op_rule, Op_func */
		long operand1;
	};
	union {	/* operand 2 */
		long expr_count;		/* concat, print, printf, builtins, in, delete; Op_K_exit slot 2 (1 with a value) */
		long arg_count;			/* calls (Op_func_call: slot 2) */
		long declared_args;		/* Op_symbol of an extension; Op_ext_builtin slot 2 */
		long do_reference;		/* lvalue pushes */
		long into_var;			/* getline */
		long in_rule;			/* Op_rule */
		long triggered;			/* Op_line_range */
		long match_exp;			/* Op_K_case slot 2 */
		long last_line;			/* Op_rule, Op_func slot 3 */
		long param_pos;			/* Op_token of a parameter: its index */
		long has_endfile;		/* Op_get_record */
		Instruction *target_stmt;	/* Op_and, Op_or and finals: the chain, parse time only */
		Instruction *target_break;	/* loop and switch markers */
		Instruction *target_atexit;	/* Op_K_exit */
		Instruction *target_endfile;	/* Op_newfile, Op_K_nextfile; Op_K_getline slot 2 */
		Instruction *target_get_record;	/* Op_newfile slot 2 */
		Instruction *line_range;	/* Op_cond_pair: its Op_line_range */
		Instruction *body_end;		/* Op_K_case */
		Instruction *then_end;		/* Op_K_if, Op_cond_exp as "?" */
		Instruction *body_start;	/* loop markers, slot 2 */
		Instruction *case_end;		/* Op_K_switch slot 2 */
		Instruction *right_end;		/* Op_line_range slot 2 */
		Instruction *action_start;	/* Op_rule, Op_func slot 2 */
		VarHook update_func;		/* Op_var_update */
		VarHook assign_func;		/* Op_var_assign, Op_field_assign */
		Node *const_value;		/* Op_store_var */
		Node *array_var;		/* Op_arrayfor_incr */
		Node *func_node;		/* Op_func */
		BreakPoint *bp_record;		/* Op_breakpoint */
		long operand2;
	};
	int32_t source_line;	/* 32 bits, so that long programs keep their line numbers */
	OpCode opcode;
	/* The plain interpreter keeps no line per instruction; where code without
	 * a line that may report follows, the parse marks the instruction before
	 * it to record its line when it runs (line_mark, right after opcode), or
	 * when its conditional jump is taken (jump_mark). */
	uint8_t line_mark;
	uint8_t jump_mark;
};

/* --------------------------------------------------- contexts and pool */

/* One program source, in its context's list; the parser reads them. */
enum SourceKind { SOURCE_CMDLINE = 1, SOURCE_STDIN, SOURCE_FILE, SOURCE_INCLUDE, SOURCE_EXTLIB };

struct SourceFile {
	SourceFile *next, *prev;	/* circular list; the head lives in the Context */
	int kind;
	char *name;			/* as given; the text itself for SOURCE_CMDLINE */
	char *path;			/* found by the path search; null for text and stdin */
	time_t mtime;
	struct stat file_status;
	int line_count;
	size_t buffer_size;
	char *buf;
	int *line_offset;		/* the debugger's line index */
	int longest_line;
	int fd;
	void (*unload_func)();		/* old-style library loaded by extension() */
	/* Lexer state of a source suspended by an @include. */
	char *lexptr, *lexend, *lexeme, *lexptr_begin;
	int lasttok;
};

struct InstructionPool {
	Instruction *block_list;
	Instruction *free_list;
};

struct Context {
	InstructionPool pool;
	Node symbols;
	Instruction rules;
	SourceFile *sources;
	int saved_line;
	char *saved_source;
	void (*install_hook)(Node *symbol);
	Context *prev;
};

/* ------------------------------------------------------------ run modes */

enum DoFlag : uint32_t {
	DF_LINT_INVALID = 0x1,
	DF_LINT_ALL = 0x2,
	DF_LINT_OLD = 0x4,
	DF_TRADITIONAL = 0x8,
	DF_POSIX = 0x10,
	DF_GEN_POT = 0x20,
	DF_NON_DECIMAL_DATA = 0x40,
	DF_RE_INTERVAL = 0x80,
	DF_PRETTY_PRINT = 0x100,
	DF_DUMP_VARIABLES = 0x200,
	DF_TIDY_MEMORY = 0x400,
	DF_SANDBOX = 0x800,
	DF_PROFILE = 0x1000,
	DF_DEBUG = 0x2000,
	DF_BIGNUM = 0x4000
};

/*
 * The run modes and the rest of the command line that other subsystems
 * read, set by start-up (main/main.cpp). The bits of do_flags are read
 * through the accessors below; the LINT hook and the debugger, which
 * clears them while it runs its own code, write them directly.
 */
struct RunModes {
	uint32_t do_flags = 0;			/* DoFlag bits */
	bool use_lc_numeric = false;		/* -N and POSIX mode: the locale's decimal point */
	bool disallow_var_assigns = false;	/* -E: var=value operands are file names */
	const char *varfile = "awkvars.out";	/* -d dump file */
	const char *command_file = nullptr;	/* -D script */
	char **d_argv = nullptr;		/* the arguments, for the debugger's restart */
};

extern RunModes run_modes;

inline bool do_lint() { return (run_modes.do_flags & (DF_LINT_INVALID | DF_LINT_ALL)) != 0; }
inline bool do_lint_extensions() { return (run_modes.do_flags & DF_LINT_ALL) != 0; }
inline bool do_lint_old() { return (run_modes.do_flags & DF_LINT_OLD) != 0; }
inline bool do_traditional() { return (run_modes.do_flags & DF_TRADITIONAL) != 0; }
inline bool do_posix() { return (run_modes.do_flags & DF_POSIX) != 0; }
inline bool do_gen_pot() { return (run_modes.do_flags & DF_GEN_POT) != 0; }
inline bool do_non_decimal_data() { return (run_modes.do_flags & DF_NON_DECIMAL_DATA) != 0; }
inline bool do_re_interval() { return (run_modes.do_flags & DF_RE_INTERVAL) != 0; }
inline bool do_pretty_print() { return (run_modes.do_flags & DF_PRETTY_PRINT) != 0; }
inline bool do_dump_vars() { return (run_modes.do_flags & DF_DUMP_VARIABLES) != 0; }
inline bool do_tidy_mem() { return (run_modes.do_flags & DF_TIDY_MEMORY) != 0; }
inline bool do_sandbox() { return (run_modes.do_flags & DF_SANDBOX) != 0; }
inline bool do_profile() { return (run_modes.do_flags & DF_PROFILE) != 0; }
inline bool do_debug() { return (run_modes.do_flags & DF_DEBUG) != 0; }
inline bool do_bignum() { return (run_modes.do_flags & DF_BIGNUM) != 0; }

/* ---------------------------------------------------- special variables */

enum SpecialVarFlag : uint32_t { NO_INSTALL = 1, NON_STANDARD = 2, NOT_OFF_LIMITS = 4 };

struct SpecialVar {
	Node **spec;
	const char *name;
	const char *strval;
	double numval;
	VarHook update;
	VarHook assign;
	bool do_assign;
	uint32_t flags;
};

extern Node *ARGC_node, *ARGIND_node, *ARGV_node, *BINMODE_node, *CONVFMT_node,
	*ENVIRON_node, *ERRNO_node, *FIELDWIDTHS_node, *FILENAME_node, *FNR_node,
	*FS_node, *FPAT_node, *IGNORECASE_node, *LINT_node, *PREC_node, *NF_node,
	*NR_node, *OFMT_node, *OFS_node, *ORS_node, *PROCINFO_node, *RLENGTH_node,
	*ROUNDMODE_node, *RS_node, *RSTART_node, *RT_node, *SUBSEP_node,
	*TEXTDOMAIN_node;

/* The case-folding table of IGNORECASE for single-byte text (node.cpp);
 * load_casetable adds the locale's letters, once, when IGNORECASE is set. */
extern const char *casetable;
void load_casetable();

/* ------------------------------------------------------ global run state */

/*
 * The kinds of rule, each with its name in ruletab: the kind of the rule
 * being parsed, the in_rule of an Op_rule and the running rule currule.
 * RULE_NONE is no rule: before any rule runs, and while a user
 * comparison function sorts.
 */
#define TESK_RULE_KINDS(X)		\
	X(RULE_NONE, "?")		\
	X(RULE_BEGIN, "BEGIN")		\
	X(RULE_MAIN, "Rule")		\
	X(RULE_END, "END")		\
	X(RULE_BEGINFILE, "BEGINFILE")	\
	X(RULE_ENDFILE, "ENDFILE")

enum RuleKind : int {
#define X(kind, name) kind,
	TESK_RULE_KINDS(X)
#undef X
	RULE_KIND_COUNT
};

extern const char *const ruletab[RULE_KIND_COUNT];
extern Instruction *code_block;
extern Node *Nnull_string;
extern Node *Null_field;

/* The default lint function (diagnostics, below). */
void warning(const char *format, ...) __attribute__((format(printf, 1, 2)));

/*
 * The run state that every subsystem reads, one record reached through
 * core_state: how the run stands, where it is in the AWK source, the
 * program's output stream, the texts of the special variables that
 * output and conversions use, and the locale's facts. Each subsystem
 * keeps the rest of its state in its own record: see the list at the top.
 */
struct CoreState {
	/* How the run stands (set by the interpreter). */
	int exit_val = 0;
	bool exiting = false;		/* an exit statement ran */
	RuleKind currule = RULE_NONE;	/* the running rule's kind */
	/* The AWK source position that diagnostics and the debugger name: set
	 * by the parser while parsing and by the interpreter while running. */
	const char *source = nullptr;
	int sourceline = 0;

	/* The program's output stream; the debugger's outfile option moves it. */
	FILE *output_fp = nullptr;
	bool output_is_tty = false;
	const char *myname = "tesk";	/* the program name, for diagnostics */
	void (*lintfunc)(const char *format, ...) = warning;	/* or the fatal one */

	/* Current texts kept by the assignment hooks; OFMTidx and CONVFMTidx
	 * index fmt_list, the formats that cached number texts were made with
	 * (a value's stfmt indexes it too), so that a cached text is known current. */
	char *OFS = nullptr, *ORS = nullptr, *OFMT = nullptr, *CONVFMT = nullptr;
	int OFSlen = 0, ORSlen = 0, OFMTidx = 0, CONVFMTidx = 0;
	Node **fmt_list = nullptr;
	bool IGNORECASE = false;
	char *SUBSEP = nullptr;
	size_t SUBSEPlen = 0;

	/* The locale's facts, saved at start-up. */
	int tesk_mb_cur_max = 1;	/* the most bytes per character */
	bool text_utf8 = false;		/* the character set is UTF-8 */
	bool bytes_ascii = false;	/* the one-byte characters are ASCII's, none above 0x7F (UTF-8, "C") */
	wint_t btowc_cache[256] = {};	/* each byte's wide character, or WEOF */
	struct lconv loc = {};		/* the conventions */
};

extern CoreState core_state;

/* ------------------------------------------------------ block allocator */

enum BlockId { BLOCK_INVALID, BLOCK_NODE, BLOCK_BUCKET, BLOCK_MAX };

/*
 * A hash-chain element of the string-keyed (s) and integer-keyed (i)
 * arrays; row BLOCK_BUCKET of nextfree holds them. Like a free Node, a
 * free bucket is chained through its second word (free_link). An
 * element's value slot may hold a stand-in for a plain number kept
 * unboxed in the number word beside it (array/variant.h).
 */
struct ElementSlot {
	Node *value;
	double num;
};

struct Bucket {
	Bucket *next;
	union {
		void *free_link;
		struct {
			ElementSlot cell;	/* the element's value, and an unboxed number */
			uint32_t code;	/* full hash code of the key */
			uint32_t meta;	/* key length and kind (array/str_array.cpp) */
			char key[16];	/* a short key itself; else its first 8 bytes and where the rest is */
		} s;
		struct {
			int32_t key[2];
			ElementSlot pair[2];	/* pair[1].value is null while one pair is used */
		} i;
	};
};
struct FreeList {
	uint32_t block_size;
	void *free_head;
};

extern FreeList nextfree[BLOCK_MAX];
void *more_blocks(int id);

#ifdef TESK_CELL_MALLOC
/* Fuzz builds: every cell is an allocation of its own, so that the
 * sanitizers see a cell used after its release, or never released. */
inline Node *getnode()
{
	Node *n = static_cast<Node *>(std::malloc(sizeof(Node)));
	if (n == nullptr)
		std::abort();
	return n;
}

inline void freenode(Node *n)
{
	std::free(n);
}
#else
inline Node *getnode()
{
	Node *n = static_cast<Node *>(nextfree[BLOCK_NODE].free_head);
	if (n != nullptr)
		nextfree[BLOCK_NODE].free_head = n->link;
	else
		n = static_cast<Node *>(more_blocks(BLOCK_NODE));
	return n;
}

inline void freenode(Node *n)
{
	n->link = static_cast<Node *>(nextfree[BLOCK_NODE].free_head);
	nextfree[BLOCK_NODE].free_head = n;
}
#endif

/* ----------------------------------------------------- values (node.cpp) */

/* A fresh counted value cell with the given flags and number, no text. */
inline Node *new_value_cell(uint32_t flags, double d)
{
	Node *r = getnode();
	r->type = Node_val;
	r->flags = flags;
	r->numval = d;
	r->stptr = nullptr;
	r->stlen = 0;
	r->word4 = 0;
	r->refcount = 1;
	r->stfmt = -1;
	r->wstptr = nullptr;
	r->wstlen = 0;
	return r;
}

enum { STR_SCAN = 1, STR_ADOPT = 2 };

/* A buffer for a value's text of at least size bytes, and its release: blocks of the standard allocator. */
char *new_text(size_t size, const char *where);
void free_text(char *text);

Node *make_str_node(const char *text, size_t length, int scan_flags);
inline Node *make_string(const char *text, size_t length) { return make_str_node(text, length, 0); }
Node *r_make_number(double d);
Node *r_dupnode(Node *v);
void r_unref(Node *v);
/* The variable's value made a string, and a copy of its text that the
 * caller's cache holds in *held (the previous copy released): the
 * variable's own text does not stay put, print reformats a number's
 * text in place with OFMT. The assign hooks of OFS, ORS, SUBSEP, FS,
 * RS and their like keep their texts so. */
Node *hold_text(Node *var, Node **held);

inline Node *dupnode(Node *v)
{
	if ((v->flags & MALLOC) != 0) {
		v->refcount++;
		return v;
	}
	return r_dupnode(v);
}

inline void unref(Node *v)
{
	if (v != nullptr && --v->refcount <= 0)
		r_unref(v);
}

inline void DEREF(Node *v)
{
	if (v->refcount-- == 1)
		r_unref(v);
}

/* The number back end: every number conversion goes through these. */
extern Node *(*str2number)(Node *);
extern Node *(*format_val)(const char *format, int index, Node *);
extern Node *(*make_number)(double);
extern int (*cmp_numbers)(const Node *, const Node *);

inline Node *force_string(Node *v)
{
	if ((v->flags & STRCUR) != 0 && (v->stfmt == -1 || v->stfmt == core_state.CONVFMTidx))
		return v;
	return format_val(core_state.CONVFMT, core_state.CONVFMTidx, v);
}

inline Node *force_number(Node *v)
{
	return (v->flags & NUMCUR) != 0 ? v : str2number(v);
}

/* ---------------------------------------- conversions (node.cpp) */

/* The largest magnitude below which every integer is an exact double. */
inline constexpr int64_t EXACT_INTEGER_LIMIT = int64_t{1} << 53;

/*
 * The one check before a number from the program becomes an integer:
 * true, with the number truncated toward zero in *result, when that lies
 * within [low, high]; false for a NaN or a number outside. The bounds
 * must be exact doubles (at most EXACT_INTEGER_LIMIT in magnitude), so
 * that the conversion after the test is always defined.
 */
inline bool double_to_bounded_int(double d, int64_t low, int64_t high, int64_t *result)
{
	double t = __builtin_trunc(d);
	if (!(t >= static_cast<double>(low) && t <= static_cast<double>(high)))
		return false;
	*result = static_cast<int64_t>(t);
	return true;
}

/* Truncation toward zero. */
inline double double_to_int(double d) { return d >= 0 ? __builtin_floor(d) : __builtin_ceil(d); }

Node *r_force_number(Node *n);
Node *r_format_val(const char *format, int index, Node *s);
/* The order of two numbers: a NaN is above every number and equal to a NaN. */
inline int number_order(double x, double y)
{
	if (x < y)
		return -1;
	if (x > y)
		return 1;
	if (x == y)
		return 0;
	return __builtin_isnan(x) ? !__builtin_isnan(y) : -1;
}
int cmp_awknums(const Node *t1, const Node *t2);
int parse_escape(const char **string_ptr);
Node *str2wstr(Node *n, size_t **ptr);
Node *wstr2str(Node *n);	/* for a value that owns its text */
void r_free_wstr(Node *n);
/* Drops what is cached about a text (its wide form, its character count) when the text changes. */
inline void free_wstr(Node *n)
{
	if ((n->flags & (WSTRCUR | CHARCNT)) != 0)
		r_free_wstr(n);
}
inline Node *force_wstring(Node *n) { return str2wstr(n, nullptr); }
/* A byte that starts no character, as it stands in a wide form. */
inline bool is_stray_wide(wchar_t wc) { return wc >= 0xDC00 && wc <= 0xDCFF; }
/* The wide character at text, of *len bytes; a byte that starts none stands for itself. */
wchar_t wide_char_at(const char *text, size_t left, size_t *len);
/* The bytes of one wide character into out (room for MB_LEN_MAX); 0 when it has none in the locale. */
size_t wide_to_bytes(wchar_t wc, char *out, mbstate_t *mbs);
/* t1's text was just extended by t2's: keeps t1's character count and wide form where they still hold. */
void keep_text_forms(Node *t1, const Node *t2);
inline void append_text_forms(Node *t1, const Node *t2)
{
	if ((t1->flags & CHARCNT) != 0)
		keep_text_forms(t1, t2);
}

/*
 * Characters of a text in a multibyte locale: each character of the
 * locale, and each byte that starts none, which is one character of its
 * own and kept as it is. A NUL byte is one character.
 */
size_t char_byte_length(const char *text, size_t left);	/* left > 0 */
size_t count_chars(const char *text, size_t len);
/* The bytes from the start of the text that are ASCII. */
size_t ascii_prefix(const char *text, size_t len);
/* The bytes of the first *nchars characters; *nchars becomes the count found (fewer at the end). */
size_t prefix_bytes(const char *text, size_t len, size_t *nchars);
/*
 * The index of the character that holds byte offset (the character count
 * at offset len), and in *start, when given, the offset where it starts.
 */
size_t char_index(const char *text, size_t len, size_t offset, size_t *start = nullptr);
/* True when two values hold the same text (bytes, not AWK comparison). */
inline bool same_text(const Node *a, const Node *b)
{
	return a->stlen == b->stlen && same_bytes(a->stptr, b->stptr, a->stlen);
}
/* Characters of a string value, cached with the value. */
size_t count_value_chars(Node *n);
inline size_t value_chars(Node *n)
{
	if (core_state.tesk_mb_cur_max == 1)
		return n->stlen;
	return (n->flags & CHARCNT) != 0 ? n->wstlen : count_value_chars(n);
}
const wchar_t *wstrstr(const wchar_t *haystack, size_t hs_len, const wchar_t *needle, size_t needle_len);
const wchar_t *wcasestrstr(const wchar_t *haystack, size_t hs_len, const wchar_t *needle, size_t needle_len);
/* Caseless comparison of the first n bytes of two multibyte texts. */
int strncasecmpmbs(const char *s1, const char *s2, size_t n);
bool is_ieee_magic_val(const char *val);
double get_ieee_magic_val(char *val);
void init_btowc_cache();
inline wint_t btowc_cached(unsigned char c) { return core_state.btowc_cache[c]; }
int get_numbase(const char *s, bool use_locale);
/* Hexadecimal ("0x"), octal (leading '0') or decimal text of len bytes; str[len] must be writable. */
double nondec2awknum(char *str, size_t len);
uintmax_t adjust_uint(uintmax_t n);

/* -------------------------------- platform helpers (posix/teskmisc.cpp) */

const char *tesk_name(const char *filespec);
void os_arg_fixup(int *argcp, char ***argvp);
int os_devopen(const char *name, int flag);
size_t optimal_bufsize(int fd, struct stat *sbuf);
bool ispath(const char *file);
bool isdirpunct(int c);
void os_close_on_exec(int fd, const char *name, const char *what, const char *dir);
bool os_isdir(int fd);
/* Whether an opened input (its descriptor and the file status kept with it) reads as records. */
bool os_isreadable(int fd, const struct stat *file_status, bool *isdir);
bool os_is_setuid();
int os_setbinmode(int fd, int mode);
void os_restore_mode(int fd);
bool os_isatty(int fd);
bool files_are_same(const char *path, const SourceFile *src);
void *xmalloc(size_t bytes);
/* The leading digits of an environment variable as a number: -1 when it
 * is unset or starts otherwise, LONG_MAX when they overflow. */
long getenv_long(const char *name);

/* Arbitrary precision is not built: these do nothing (mpfr.cpp). */
inline void mpfr_unset(Node *) {}
void set_PREC();
void set_ROUNDMODE();

/* ------------------------------------------------- diagnostics (msg.cpp) */

void msg(const char *format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
void error(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void r_fatal(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void tesk_exit(int status);
[[noreturn]] void final_exit(int status);
void set_loc(const char *file, int line);
void catchsig(int sig);		/* SIGFPE, SIGBUS and SIGSEGV */
/* The common writer behind msg, warning, error and r_fatal. */
void err(bool isfatal, const char *prefix, const char *format, va_list args);

/* A fatal error at the caller's source position. */
#define fatal(...) (set_loc(__FILE__, __LINE__), r_fatal(__VA_ARGS__))
#define lintwarn(...) (set_loc(__FILE__, __LINE__), (*core_state.lintfunc)(__VA_ARGS__))
#define cant_happen() r_fatal("internal error line %d, file: %s", __LINE__, __FILE__)

/* An allocation that is fatal when it fails. */
void *emalloc_real(size_t count, const char *where, const char *var, const char *file, int line);
void *erealloc_real(void *ptr, size_t count, const char *where, const char *var, const char *file, int line);
void *ezalloc_real(size_t count, const char *where, const char *var, const char *file, int line);
#define emalloc(var, type, count, where) \
	((var) = static_cast<type>(emalloc_real((count), (where), #var, __FILE__, __LINE__)))
#define erealloc(var, type, count, where) \
	((var) = static_cast<type>(erealloc_real((var), (count), (where), #var, __FILE__, __LINE__)))
#define ezalloc(var, type, count, where) \
	((var) = static_cast<type>(ezalloc_real((count), (where), #var, __FILE__, __LINE__)))
inline void efree(void *p) { std::free(p); }
/* A NUL-terminated copy of len bytes of str. */
char *estrdup(const char *str, size_t len);

/* ------------------------------------------- evaluation stack (stack.cpp) */

/*
 * The interpreter's evaluation stack, from which the built-ins (and the
 * array built-ins below the interpreter) take their arguments; the typed
 * pops are array/array.h's.
 */

/* One stack item: a value (one reference), a symbol, a slot address
 * (a Node ** stored as a Node *), a frame marker, a for-in state or a
 * saved instruction pointer. */
using StackItem = Node *;

/*
 * The evaluation state that every layer uses, one record reached
 * through eval_state (stack.cpp): the stack, the scratch list, the running
 * frame and the interpreter entry. The interpreter keeps the rest of its
 * state in run_state (interp/interp.h).
 */
struct EvalState {
	StackItem *stack_ptr = nullptr;		/* the top item; stack_bottom - 1 when empty */
	StackItem *stack_bottom = nullptr;
	StackItem *stack_top = nullptr;		/* the last item there is room for */
	long STACK_SIZE = 256;
	Node **args_array = nullptr;	/* scratch list sized by the parser: max_args + 2 entries */
	Node *frame_ptr = nullptr;	/* the running frame: a Node_frame, the main program's from start-up on */
	/* The interpreter (interp/), which init_interpret sets to the plain or
	 * the hooked body. Sorting with a user comparison function enters it too. */
	int (*interpret)(Instruction *code) = nullptr;
};

extern EvalState eval_state;

/* Allocates the stack: 256 items, or TESK_STACKSIZE when that is above 0. */
void init_stack();
StackItem *grow_stack();

inline void PUSH(Node *n)
{
	if (eval_state.stack_ptr < eval_state.stack_top)
		*++eval_state.stack_ptr = n;
	else
		*grow_stack() = n;
}

inline Node *POP() { return *eval_state.stack_ptr--; }
inline Node *TOP() { return *eval_state.stack_ptr; }
inline Node *PEEK(long i) { return *(eval_state.stack_ptr - i); }
inline void REPLACE(Node *n) { *eval_state.stack_ptr = n; }
inline long stack_items() { return eval_state.stack_ptr - eval_state.stack_bottom + 1; }
inline bool stack_empty() { return eval_state.stack_ptr < eval_state.stack_bottom; }

inline void PUSH_ADDRESS(Node **slot) { PUSH(reinterpret_cast<Node *>(slot)); }
inline Node **POP_ADDRESS() { return reinterpret_cast<Node **>(POP()); }
inline Node **TOP_ADDRESS() { return reinterpret_cast<Node **>(TOP()); }

void PUSH_CODE(Instruction *pc);
Instruction *POP_CODE();

/* Value slot of local j of a frame, or of a parameter symbol in the running frame. */
inline Node *frame_local(Node *fp, long j) { return fp->stack[j]; }
inline Node *param_local(Node *param) { return eval_state.frame_ptr->stack[param->param_index]; }

/* The frame that made the call running in fp; null for the main frame.
 * Walks every active call, also when the active-call list is not kept. */
inline Node *caller_frame(Node *fp)
{
	if (fp->func_node == nullptr)
		return nullptr;
	return eval_state.stack_bottom[fp->marker_index];
}

/* ------------------------------------------------------------- arrays */

/*
 * Every array is reached through the method table of its variant (array/
 * holds the variants and the front end); the symbol tables are arrays.
 * Every slot takes the array and one further node and answers a pointer;
 * null means none, false or nothing.
 */
using ArrayFunc = Node **(*)(Node *array, Node *arg);

struct ArrayMethods {
	ArrayFunc init;		/* null array: read settings; else make it empty */
	ArrayFunc type_test;	/* non-null when the subscript suits the variant */
	ArrayFunc length;	/* a cell holding the array itself */
	ArrayFunc lookup;	/* the value slot, made when absent */
	ArrayFunc exists;	/* the value slot, or null */
	ArrayFunc clear;
	ArrayFunc remove;	/* the caller releases the value first */
	ArrayFunc list;		/* arg: a scratch node whose flags are the LIST_* kind */
	ArrayFunc copy;		/* arg: the (empty) new array */
	ArrayFunc dump;
	ArrayFunc store;	/* after a store: may keep a plain number unboxed */
};

/* Kind bits of a list operation. */
enum ListKind : uint32_t {
	LIST_INDEX = 0x1,
	LIST_VALUE = 0x2,
	LIST_INDEX_NUM = 0x4,
	LIST_INDEX_STR = 0x8,
	LIST_VALUE_NUM = 0x10,
	LIST_VALUE_STR = 0x20,
	LIST_ASCENDING = 0x40,
	LIST_DESCENDING = 0x80,
	LIST_ONE_INDEX = 0x100
};

/* The listing contexts of assoc_list. */
enum SortContext { SORT_FOR_IN = 1, SORT_ASORT = 2, SORT_ASORTI = 3 };

inline Node **assoc_lookup(Node *array, Node *subs) { return array->array_func->lookup(array, subs); }
inline Node **assoc_exists(Node *array, Node *subs) { return array->array_func->exists(array, subs); }
inline bool assoc_remove(Node *array, Node *subs) { return array->array_func->remove(array, subs) != nullptr; }
inline void assoc_clear(Node *array) { array->array_func->clear(array, nullptr); }
inline size_t assoc_length(Node *array) { return array->table_size; }
inline bool assoc_empty(Node *array) { return array->table_size == 0; }

/* The element's value, or null when absent. */
inline Node *in_array(Node *array, Node *subs)
{
	Node **slot = array->array_func->exists(array, subs);
	return slot != nullptr ? *slot : nullptr;
}

/* ------------------------------------------ symbol tables (symbol.cpp) */

/*
 * The symbol tables and compilation contexts, one record reached through
 * symbol_state (symbol.cpp, context.cpp).
 */
struct SymbolState {
	Node *symbol_table = nullptr;	/* SYMTAB: the global variables */
	Node *func_table = nullptr;	/* FUNCTAB: the functions */
	Node *global_table = nullptr;	/* FUNCTAB and SYMTAB themselves */
	Node *param_table = nullptr;	/* the parameters of the function being parsed */
	bool installing_specials = false;	/* FUNCTAB and SYMTAB are being installed */
	long func_count = 0, var_count = 0;

	/* The context being compiled, its nesting, its instruction pools and
	 * the lists of symbols and rules it owns. */
	Context *curr_ctxt = nullptr;
	int ctxt_level = 0;
	SourceFile *srcfiles = nullptr;	/* the current context's source list head (set by set_context) */
	InstructionPool *pool_list = nullptr;
	Node *symbol_list = nullptr;
	Instruction *rule_list = nullptr;
	void (*install_func)(Node *symbol) = nullptr;	/* the context's hook, told of each new symbol */
};

extern SymbolState symbol_state;

void init_symbol_table();
Node *lookup(const char *name);
Node *make_symbol(char *name, NodeType type);
Node *install_symbol(char *name, NodeType type);
Node *install(char *name, Node *symbol, NodeType type);
Node **make_params(char **pnames, int pcount);
void install_params(Node *func);
void remove_params(Node *func);
Node *remove_symbol(Node *symbol);
bool destroy_symbol(Node *symbol);
enum SymbolKind { FUNCTION = 1, VARIABLE = 2 };
Node **get_symbols(SymbolKind what, bool sort);
/* Brings the variables with update hooks (NR, FNR, NF) up to date (vars.cpp). */
void update_global_values();
/* The variables sorted by name, with current values. */
inline Node **variable_list()
{
	update_global_values();
	return get_symbols(VARIABLE, true);
}
inline Node **function_list(bool sort) { return get_symbols(FUNCTION, sort); }
int foreach_func(Node **table, int (*pfunc)(Instruction *, void *), void *data);
void load_symbols();
void release_all_vars();

/* ------------------------- contexts and instruction pool (context.cpp) */

Instruction *bcalloc(OpCode op, int size, int srcline);
void bcfree(Instruction *cp);
Context *new_context();
void set_context(Context *ctxt);
void push_context(Context *ctxt);
void pop_context();
bool in_main_context();
void append_symbol(Node *symbol);
void release_symbols(Node *symlist, bool keep_globals);
void free_context(Context *ctxt, bool keep_globals);
/* Frees the entries of a source list, leaving its head empty. */
void free_source_entries(SourceFile *head);
void free_bcpool(InstructionPool *pool);

/* ------------------- special variables and assignments (vars.cpp) */

extern const SpecialVar varinit[];
extern const char defpath[], deflibpath[], def_strftime_format[];

void init_vars();
Node *load_environ();
Node *load_procinfo();
void init_args(int argc0, int argc, const char *argv0, char **argv);
bool arg_assign(char *arg, bool initing);
void cmdline_fs(char *str);
bool is_std_var(const char *name);
bool is_off_limits_var(const char *name);
const char *get_spec_varname(VarHook fptr);

/* The texts tesk prints about itself (version.cpp); each ends the process. */
[[noreturn]] void usage(int status, FILE *fp);
extern const char version_string[];
[[noreturn]] void copyleft();
[[noreturn]] void version();
[[noreturn]] void nostalgia();

/* ------------------------------------------------ hooks of the layers above */

/*
 * The runtime core reaches the layers above it only through these, which
 * those layers register at start-up: init_runtime (main/startup.cpp) or the
 * init function named. A unit test of a lower layer sets the ones it
 * needs.
 */

/* The printf engine (builtin/ format_tree), which number-to-text conversion uses. */
extern Node *(*format_hook)(const char *format, size_t format_len, Node **args, long nargs);
/* The record number in the current input file, which diagnostics show (io/); none: 0. */
extern int64_t (*input_fnr_hook)();
/* Jumps to the debugger's fatal return point when it is armed, else
 * returns (debug/); tesk_exit tries it before ending the run. */
extern void (*fatal_return_hook)(int status);
/* Runs the extensions' exit handlers and unload functions (extension/, init_ext_api). */
extern void (*exit_hook)(int status);
/* Prints the version lines of the extensions, for --version (extension/, init_ext_api). */
extern void (*version_hook)();
/* Lets go of the compiled form of a regex node when its pool is freed (regex/ refree). */
extern void (*regex_free_hook)(CompiledRegex *rp);
/* The array front end that the symbol tables use (array/, array_init):
 * make_array, null_array and assoc_list. */
extern Node *(*make_array_hook)();
extern void (*null_array_hook)(Node *symbol);
extern Node **(*assoc_list_hook)(Node *array, const char *sort_str, int sort_ctxt, size_t *count);

/* Message catalogs. */
#include <libintl.h>
#define _(msgid) gettext(msgid)
#define N_(msgid) msgid

#endif
