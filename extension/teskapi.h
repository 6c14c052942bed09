/*
 * teskapi.h: everything an extension library needs to work with tesk:
 * the value record ApiValue, the function record ExtensionFunction, the
 * flattened array FlatArray, the I/O hook records with the parts of the
 * input and output buffers they fill, and the function table
 * ExtensionApi that tesk hands to the library's dl_load. Field order and
 * widths are a binary interface shared with separately built libraries.
 *
 * This is the one definition of these records: tesk's input and output
 * code (io/io.h) builds on it. It is installed for extension authors and
 * stays a self-contained C header.
 */
#ifndef TESK_EXTENSION_TESKAPI_H
#define TESK_EXTENSION_TESKAPI_H

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
#include <cstdio>
extern "C" {
#else
#include <stdbool.h>
#include <stdio.h>
#endif

enum { TESK_API_MAJOR_VERSION = 1, TESK_API_MINOR_VERSION = 0 };

/* A boolean answer of the table: 0 or 1. */
typedef int32_t ApiBool;

/* The extension's id, handed to dl_load and back to every function. */
typedef void *ExtId;

typedef enum ValueType {
	VALUE_UNDEFINED,
	VALUE_NUMBER,
	VALUE_STRING,
	VALUE_ARRAY,
	VALUE_SCALAR,	/* a variable, by its cookie */
	VALUE_COOKIE	/* a value kept by tesk, by its cookie */
} ValueType;

typedef void *ArrayHandle;
typedef void *ScalarCookie;
typedef void *ValueCookie;

/*
 * A value crossing the table. A string that tesk hands out stays tesk's
 * and lives as long as its value; a string handed in must come from
 * malloc and becomes tesk's.
 */
typedef struct ApiValue {
	ValueType type;
	union {
		struct {
			char *str;
			uint32_t len;
		};
		double number;
		ArrayHandle array;
		ScalarCookie scalar;
		ValueCookie cookie;
	};
} ApiValue;

/* A function for the AWK program; copied at registration. */
typedef struct ExtensionFunction {
	const char *name;
	ApiValue *(*function)(int num_actual_args, ApiValue *result);
	int32_t expected_args;
} ExtensionFunction;

enum { ELEMENT_DELETE = 1 };	/* remove the element when the flat array is released */

typedef struct FlatElement {
	struct FlatElement *next;	/* unused */
	uint32_t flags;
	ApiValue index;
	ApiValue value;
} FlatElement;

/* One allocation: the head, then count elements. */
typedef struct FlatArray {
	ArrayHandle array;
	void *list;	/* tesk's own */
	uint32_t count;
	FlatElement elements[];
} FlatArray;

typedef struct InputBufferPublic InputBufferPublic;

/* A record reader: -> the record's length, or -1 at the end of input. */
typedef int (*RecordReader)(char **out, InputBufferPublic *iobuf, int *errcode,
			    char **rt_start, size_t *rt_len);
typedef ssize_t (*ReadFunc)(int fd, void *buf, size_t size);

/* The part of an input that an input parser fills when it takes it. */
struct InputBufferPublic {
	const char *name;
	int fd;
	void *opaque;
	RecordReader get_record;
	ReadFunc read_func;
	void (*close_func)(InputBufferPublic *iobuf);
	struct stat file_status;
};

/* The writing side of an output; a wrapper replaces the four functions. */
typedef struct OutputBuffer {
	const char *name;
	const char *mode;
	FILE *fp;
	bool redirected;
	void *opaque;
	size_t (*write_func)(const void *buf, size_t size, size_t count, FILE *fp, void *opaque);
	int (*flush_func)(FILE *fp, void *opaque);
	int (*error_func)(FILE *fp, void *opaque);
	int (*close_func)(FILE *fp, void *opaque);
} OutputBuffer;

typedef struct InputParser {
	const char *name;
	bool (*can_take)(const InputBufferPublic *iobuf);
	bool (*take_control)(InputBufferPublic *iobuf);
	struct InputParser *next;	/* set by tesk */
} InputParser;

typedef struct OutputWrapper {
	const char *name;
	bool (*can_take)(const OutputBuffer *outbuf);
	bool (*take_control)(OutputBuffer *outbuf);
	struct OutputWrapper *next;	/* set by tesk */
} OutputWrapper;

typedef struct TwoWayProcessor {
	const char *name;
	bool (*can_take)(const char *name);
	bool (*take_control)(const char *name, InputBufferPublic *inbuf, OutputBuffer *outbuf);
	struct TwoWayProcessor *next;	/* set by tesk */
} TwoWayProcessor;

/* Indexes of ExtensionApi's option_flags. */
enum { EXT_LINT, EXT_TRADITIONAL, EXT_PROFILE, EXT_SANDBOX, EXT_DEBUG, EXT_BIGNUM, EXT_NUM_OPTIONS };

/* The table handed to dl_load; every function takes the id first. */
typedef struct ExtensionApi {
	int32_t major_version;
	int32_t minor_version;
	int32_t option_flags[EXT_NUM_OPTIONS];

	ApiBool (*api_add_ext_func)(ExtId id, const char *unused, const ExtensionFunction *func);
	void (*api_register_input_parser)(ExtId id, InputParser *parser);
	void (*api_register_output_wrapper)(ExtId id, OutputWrapper *wrapper);
	void (*api_register_two_way_processor)(ExtId id, TwoWayProcessor *processor);
	void (*api_awk_atexit)(ExtId id, void (*handler)(void *data, int exit_status), void *data);
	void (*api_register_ext_version)(ExtId id, const char *version);

	void (*api_fatal)(ExtId id, const char *format, ...) __attribute__((format(printf, 2, 3)));
	void (*api_warning)(ExtId id, const char *format, ...) __attribute__((format(printf, 2, 3)));
	void (*api_lintwarn)(ExtId id, const char *format, ...) __attribute__((format(printf, 2, 3)));
	void (*api_update_ERRNO_int)(ExtId id, int errcode);
	void (*api_update_ERRNO_string)(ExtId id, const char *text);
	void (*api_unset_ERRNO)(ExtId id);

	ApiBool (*api_get_argument)(ExtId id, size_t index, ValueType wanted, ApiValue *result);
	ApiBool (*api_set_argument)(ExtId id, size_t index, ArrayHandle array);

	ApiBool (*api_sym_lookup)(ExtId id, const char *name, ValueType wanted, ApiValue *result);
	ApiBool (*api_sym_update)(ExtId id, const char *name, ApiValue *value);
	ApiBool (*api_sym_lookup_scalar)(ExtId id, ScalarCookie cookie, ValueType wanted, ApiValue *result);
	ApiBool (*api_sym_update_scalar)(ExtId id, ScalarCookie cookie, ApiValue *value);
	ApiBool (*api_create_value)(ExtId id, ApiValue *value, ValueCookie *result);
	ApiBool (*api_release_value)(ExtId id, ValueCookie cookie);

	ApiBool (*api_get_element_count)(ExtId id, ArrayHandle array, size_t *count);
	ApiBool (*api_get_array_element)(ExtId id, ArrayHandle array, const ApiValue *index,
					 ValueType wanted, ApiValue *result);
	ApiBool (*api_set_array_element)(ExtId id, ArrayHandle array, const ApiValue *index,
					 const ApiValue *value);
	ApiBool (*api_del_array_element)(ExtId id, ArrayHandle array, const ApiValue *index);
	ArrayHandle (*api_create_array)(ExtId id);
	ApiBool (*api_clear_array)(ExtId id, ArrayHandle array);
	ApiBool (*api_flatten_array)(ExtId id, ArrayHandle array, FlatArray **data);
	ApiBool (*api_release_flattened_array)(ExtId id, ArrayHandle array, FlatArray *data);
} ExtensionApi;

/* What every library defines: -> 0 when it could not set itself up. */
int dl_load(const ExtensionApi *api, ExtId id);

#ifdef __cplusplus
}
#endif

#endif
