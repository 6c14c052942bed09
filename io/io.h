/*
 * io.h: the input side of tesk as the rest of the system sees it: the
 * record and its fields, the field splitters and the FS, FIELDWIDTHS,
 * FPAT, RS, NF, NR and FNR hooks, input buffers and record scanners, the
 * main input walk and getline, the redirection table, special file names
 * and network connections, child processes of pipes, the extension I/O
 * hooks, and the built-ins split, patsplit and close.
 */
#ifndef TESK_IO_IO_H
#define TESK_IO_IO_H

#include "core/awk.h"
/* The records shared with extension libraries (InputBufferPublic with its
 * RecordReader and ReadFunc, OutputBuffer, InputParser, OutputWrapper,
 * TwoWayProcessor) are defined once, in the installed extension header. */
#include "extension/teskapi.h"

#include <sys/stat.h>
#include <sys/types.h>

/* The up-to count asking a splitter for every piece; one less asks the
 * record code for the whole record. */
inline constexpr long FIELDS_UNBOUNDED = 0x7fffffff;
inline constexpr long FIELDS_WHOLE_RECORD = FIELDS_UNBOUNDED - 1;
/* The highest field number (and NF) a program may name. */
inline constexpr long MAX_FIELD = FIELDS_WHOLE_RECORD - 1;

struct InputBuffer;
struct Redirection;

/* The store callback a splitter hands each piece to. */
using SetFunc = void (*)(long num, char *str, long len, Node *array);

/* (up-to, scan position in/out, length, separator, compiled expression,
 * store, target array, separators array, continuing) -> count. */
using Splitter = long (*)(long up_to, char **buf, size_t len, Node *fs, CompiledRegex *rp,
			  SetFunc set, Node *n, Node *sep_arr, bool in_middle);

long def_parse_field(long, char **, size_t, Node *, CompiledRegex *, SetFunc, Node *, Node *, bool);

/* A record scanner finds the next record and its terminator in an input buffer. */
enum ScanState { SCAN_START, SCAN_IN_LEADER, SCAN_IN_DATA, SCAN_IN_TERMINATOR };
enum ScanResult { REC_OK, REC_NO_TERMINATOR, REC_TERMINATOR_AT_END, REC_TERMINATOR_NEAR_END };

struct RecordMatch {
	char *start;
	size_t length;
	char *rt_start;
	size_t rt_len;
};

using Scanner = ScanResult (*)(InputBuffer *iop, RecordMatch *recm, ScanState *state);

ScanResult rs1scan(InputBuffer *iop, RecordMatch *recm, ScanState *state);

/* ------------------------------------------------------------ io state */

/*
 * The mutable state of input, output and fields, one record reached
 * through io_state: the record and its fields, the field splitter and
 * record scanner in force, the main input, the redirection table and the
 * extension I/O hook lists. init_fields and init_io fill it at start-up.
 */
struct IoState {
	/* The record and its fields (field.cpp). */
	Node **fields_arr = nullptr;	/* $0 first, then $1 .. */
	bool field0_valid = true;	/* false once a field or NF was assigned */
	int32_t NF = -1;		/* -1 while the record is not split to its end */
	int32_t parse_high_water = 0;	/* fields 1 .. this one are split */
	int32_t nf_high_water = 0;	/* the highest slot of fields_arr */
	int64_t NR = 0, FNR = 0;	/* counts: a long input has more than 2^31 records */
	/* The value that owns the text of $0 and its fields: $0 itself, or the
	 * record buffer; a field's value holds it while it reads that text.
	 * One reference here. */
	Node *record_text = nullptr;
	Node *field0_owner = nullptr;	/* holds $0's text when $0 owns none: the record buffer or an input buffer */
	char *parse_extent = nullptr;	/* where splitting of $0 stopped */
	Node *save_FS = nullptr;	/* the FS the record in hand is split with */
	bool resave_fs = false;		/* FS changed: the next record takes the new one */
	long fields_room = 1;		/* slots allocated in fields_arr */
	Node *databuf_owner = nullptr;	/* owns the record buffer of set_record; one reference here */
	size_t databuf_size = 0;

	/* The field splitter in force and what it splits with (fieldsep.cpp). */
	Splitter parse_field = def_parse_field;
	bool default_FS = false;	/* FS is a single space */
	CompiledRegex *FS_regexp = nullptr, *FPAT_regexp = nullptr;	/* the forms IGNORECASE picks */
	CompiledRegex *FS_re_yes_case = nullptr, *FS_re_no_case = nullptr;
	CompiledRegex *FPAT_re_yes_case = nullptr, *FPAT_re_no_case = nullptr;
	int32_t *FIELDWIDTHS = nullptr;	/* [0] 0, then the widths, ended by -1 */

	/* The record scanner in force (input.cpp). */
	Node *RS = nullptr;
	bool RS_is_null = false;	/* paragraph mode */
	CompiledRegex *RS_regexp = nullptr;
	Scanner matchrec = rs1scan;
	Scanner last_rt_scanner = nullptr;	/* the scanner that set RT last */
	CompiledRegex *RS_re_yes_case = nullptr, *RS_re_no_case = nullptr;
	bool read_can_timeout = false;	/* PROCINFO may hold a READ_TIMEOUT */
	bool note_ascii_records = false;	/* UTF-8, and the program counts characters: a record of ASCII only is counted as it is read */
	long read_default_timeout = 0;
	long read_timeout = 0;		/* of the input being read */
	/* Tries of the line filter that found nothing to skip make it wait,
	 * longer each time, before it tries again. */
	unsigned filter_idle = 0, filter_wait = 0;

	/* The main input (getline.cpp). */
	InputBuffer *curfile = nullptr;
	/* The name of the current main input, held so that it outlives changes
	 * to ARGV and FILENAME while the file is open. */
	Node *curfile_name = nullptr;
	long argv_index = 1;		/* the next ARGV element to look at */
	bool input_taken = false;	/* a file operand or standard input was opened */

	/* The redirection table (redirect.cpp). */
	Redirection *red_head = nullptr;	/* newest first */
	Redirection *spare_rp = nullptr;	/* a record whose open failed, reused next */
	/* The index: every record of the list in the slot of its name's hash,
	 * each slot's chain in list order, so that the first record of a name
	 * found there is the one a walk of the list would find first. */
	Redirection **name_slots = nullptr;
	size_t slot_count = 0;		/* a power of two, at least the number of records */
	size_t record_count = 0;
	/* Open output files by the time they were opened or reopened, newest first. */
	Redirection *newest_file = nullptr, *oldest_file = nullptr;
	/* The record found last: a loop on one file finds it with one comparison. */
	Redirection *last_found = nullptr;
	/* Streams of output files that close_one closed, kept by the number of
	 * the descriptor they had: the C library unlinks a closed stream from
	 * its list of all streams with a walk from the newest, so closing the
	 * oldest of thousands is slow. A kept stream is empty and writes again
	 * once a new output file gets the same descriptor number. */
	FILE **spare_streams = nullptr;
	int spare_stream_slots = 0;

	/* The extension I/O hooks, each list in registration order (iohooks.cpp). */
	InputParser *ip_head = nullptr, *ip_tail = nullptr;
	OutputWrapper *op_head = nullptr, *op_tail = nullptr;
	TwoWayProcessor *tw_head = nullptr, *tw_tail = nullptr;
};

extern IoState io_state;

/* ---------------------------------------------------- record and fields */

/* A field's value as a read sees it: a slot that owns its text (an
 * assigned value) or the empty Null_field is shared; a field lying in the
 * record is a new cell reading the record's text, as a copy of the field
 * would read it, without copying the text. */
inline Node *field_value(Node *f)
{
	if ((f->flags & MALLOC) != 0 || f == Null_field) {
		f->refcount++;
		return f;
	}
	Node *v = getnode();
	*v = *f;
	v->refcount = 1;
	v->flags = (f->flags & ~(FIELD | WSTRCUR)) | VIEW;
	v->wstptr = nullptr;
	v->wstlen = (f->flags & CHARCNT) != 0 ? f->wstlen : 0;	/* a character count the field keeps goes with it */
	v->text_owner = io_state.record_text;
	io_state.record_text->refcount++;
	return v;
}

void init_fields();
void set_record(const char *text, size_t length);
void reset_record();
void invalidate_field0();
void rebuild_record();
Node **get_field(long requested, VarHook *assign);
void set_field(long num, char *str, long len, Node *dummy);
void set_NF();
void set_NR();
void set_FNR();

/* ------------------------------------------------------ field splitters */

long posix_def_parse_field(long, char **, size_t, Node *, CompiledRegex *, SetFunc, Node *, Node *, bool);
long sc_parse_field(long, char **, size_t, Node *, CompiledRegex *, SetFunc, Node *, Node *, bool);
long null_parse_field(long, char **, size_t, Node *, CompiledRegex *, SetFunc, Node *, Node *, bool);
long re_parse_field(long, char **, size_t, Node *, CompiledRegex *, SetFunc, Node *, Node *, bool);
long fw_parse_field(long, char **, size_t, Node *, CompiledRegex *, SetFunc, Node *, Node *, bool);
long fpat_parse_field(long, char **, size_t, Node *, CompiledRegex *, SetFunc, Node *, Node *, bool);

enum FieldSep { USING_FS = 0, USING_FIELDWIDTHS = 1, USING_FPAT = 2 };
FieldSep current_field_sep();

void set_FS();
void set_FIELDWIDTHS();
void set_FPAT();
void update_PROCINFO_str(const char *name, const char *text);
void update_PROCINFO_num(const char *name, double number);

/* --------------------------------------------------------- input buffers */

enum IopFlag : uint32_t {
	IOP_IS_TTY = 0x1,
	IOP_AT_EOF = 0x2,
	IOP_CLOSED = 0x4,
	IOP_AT_START = 0x8
};

struct InputBuffer : InputBufferPublic {
	char *buf;
	char *record_start;	/* the unconsumed data */
	char *data_end;		/* null before the first read; a sentinel goes here */
	char *buffer_end;
	uint32_t read_size;
	uint32_t buffer_size;
	int32_t last_read_count;
	uint32_t scan_offset;	/* where the last scan of record_start stopped */
	bool valid;
	int32_t error_code;
	uint32_t flags;
	Node *buf_owner;	/* holds buf, so that $0 may read its record there */
	Node *spare_owner;	/* other storage, taken when $0 reads buf at a move */
	uint32_t spare_size;
};

InputBuffer *iop_alloc(int fd, const char *name, int errcode);
InputBuffer *iop_finish(InputBuffer *iop);
long get_a_record(char **out, InputBuffer *iop, int *errcode);
/* A record that get_a_record found becomes $0: read where it lies in the buffer, or copied. */
void install_record(InputBuffer *iop, char *text, size_t length);
/* The main input's next record when the buffer holds it whole: counted
 * and installed as $0 as inrec would; false to leave it to inrec. */
bool read_buffered_record(InputBuffer *iop);
/*
 * A line filter, the main rules being one regex pattern against $0: skips
 * the whole lines in the buffer that the pattern does not match, counting
 * them as read, so that the next record read is the first that may match.
 * Only with RS a newline and the built-in scanner; otherwise nothing.
 */
void skip_unmatched_lines(InputBuffer *iop, Node *filter);
int iop_close(InputBuffer *iop);
/* Lets go of the buffer's storage; a record that reads it keeps it. */
void free_input_storage(InputBuffer *iop);
void set_RS();
void init_io();
ssize_t read_with_timeout(int fd, void *buf, size_t size);
Node *in_PROCINFO(const char *first, const char *second, Node **full_idx);

/* ------------------------------------------ main input and getline */

int nextfile(InputBuffer **current, bool skipping);
void after_beginfile(InputBuffer **current);
int inrec(InputBuffer *iop, int *errcode);
Node *do_getline(int into_variable, InputBuffer *iop);
Node *do_getline_redir(int into_variable, int redir_type);
int remap_std_file(int oldfd);

/* ------------------------------------------------------- redirections */

/* The redirection kinds (REDIR_*) that instructions carry are core/awk.h's. */
enum RedFlag : uint32_t {
	RED_FILE = 0x1,
	RED_PIPE = 0x2,
	RED_READ = 0x4,
	RED_WRITE = 0x8,
	RED_APPEND = 0x10,
	RED_NOBUF = 0x20,
	RED_REOPEN = 0x40,
	RED_EOF = 0x80,
	RED_TWOWAY = 0x100,
	RED_PTY = 0x200,
	RED_SOCKET = 0x400,
	RED_TCP = 0x800
};

enum CloseHalf { CLOSE_BOTH = 0, CLOSE_TO = 1, CLOSE_FROM = 2 };

struct Redirection {
	uint32_t flags;
	char *name;
	InputBuffer *iop;
	pid_t pid;		/* -1 when none or already reaped */
	int status;		/* raw wait status once reaped */
	Redirection *prev, *next;
	const char *mode;
	OutputBuffer output;
	/* The table's index by name and its list of open output files (redirect.cpp). */
	size_t name_len;
	size_t name_code;
	Redirection *same_slot;
	Redirection *newer_file, *older_file;
	bool in_file_list;
};

/* The default functions of an OutputBuffer: the plain stream calls. */
size_t tesk_fwrite(const void *buf, size_t size, size_t count, FILE *fp, void *opaque);
int tesk_fflush(FILE *fp, void *opaque);
int tesk_ferror(FILE *fp, void *opaque);
int tesk_fclose(FILE *fp, void *opaque);

void init_output_wrapper(OutputBuffer *outbuf);
Redirection *redirect(Node *redir_exp, int redirtype, int *errflg);
Redirection *getredirect(const char *str, size_t len);
int close_redir(Redirection *rp, bool exitwarn, CloseHalf how);
int close_rp(Redirection *rp, CloseHalf how);
int flush_io();
/* Closes everything at the exit; the out becomes true when output was
 * lost: standard output or error, or a redirection's data, could not be
 * written. Answers the number of failures. */
int close_io(bool *output_lost);
void free_rp(Redirection *rp);
Node *do_close(int nargs);

/* Child processes of input pipes and co-processes. */
InputBuffer *tesk_popen(const char *cmd, Redirection *rp);
int tesk_pclose(Redirection *rp);
int wait_any(pid_t interesting);
bool two_way_open(const char *str, Redirection *rp);

/* ------------------------------------- program search paths (path.cpp) */

/* Finds a program file along AWKPATH or a library along AWKLIBPATH. */
char *find_source(const char *src, struct stat *stb, int *errcode, bool is_extlib);
char *get_cwd();
int srcopen(SourceFile *s);

/* ------------------------------------------- special files and sockets */

int devopen(const char *name, const char *mode);
int str2mode(const char *mode);
bool inetfile(const char *str, size_t *prefix_len, int *family);
int socketopen(int family, int type, const char *localpname, const char *remotepname,
	       const char *remotehostname);

/* ------------------------------------------------- extension I/O hooks */

void register_input_parser(InputParser *ip);
void register_output_wrapper(OutputWrapper *wrapper);
void register_two_way_processor(TwoWayProcessor *processor);
void find_input_parser(InputBuffer *iop);
bool find_output_wrapper(OutputBuffer *outbuf);
bool find_two_way_processor(const char *name, Redirection *rp);

/* ------------------------------------------------- split and patsplit */

Node *do_split(int nargs);
Node *do_patsplit(int nargs);
void set_element(long num, char *s, long len, Node *n);

#endif
