/*
 * standin.cpp: stand-ins for the built-in functions that are not built
 * yet. Each ends the run with a fatal "not available" message; whoever
 * builds a built-in deletes its stand-in here. The shared conversions
 * double_to_int and nondec2awknum are complete; format_tree is not.
 */
#include "builtin/builtin.h"

#include <cctype>
#include <cmath>
#include <cstring>

/*
 * Stand-in for the printf engine, enough for the conversion of one number
 * through CONVFMT or OFMT: a format with a single floating conversion
 * goes to snprintf, anything else prints the number with "%.6g".
 */
static bool single_float_conversion(const char *fmt, size_t len)
{
	int conversions = 0;
	for (size_t i = 0; i < len; i++) {
		if (fmt[i] != '%')
			continue;
		if (++i < len && fmt[i] == '%')
			continue;
		while (i < len && std::strchr("-+ #0", fmt[i]) != nullptr)
			i++;
		while (i < len && (std::isdigit((unsigned char) fmt[i]) || fmt[i] == '.'))
			i++;
		if (i >= len || std::strchr("eEfFgGaA", fmt[i]) == nullptr)
			return false;
		conversions++;
	}
	return conversions == 1;
}

Node *format_tree(const char *fmt_string, size_t n0, Node **the_args, long num_args)
{
	char spec[64];
	const char *use = "%.6g";
	if (n0 < sizeof(spec) && std::memchr(fmt_string, '\0', n0) == nullptr
	    && single_float_conversion(fmt_string, n0)) {
		std::memcpy(spec, fmt_string, n0);
		spec[n0] = '\0';
		use = spec;
	}
	double val = force_number(the_args[1])->numval;
	int len = std::snprintf(nullptr, 0, use, val);
	char *buf;
	emalloc(buf, char *, len + 2, "format_tree");
	std::snprintf(buf, len + 1, use, val);
	return make_str_node(buf, len, STR_ADOPT);
}

double double_to_int(double d)
{
	return d >= 0 ? std::floor(d) : std::ceil(d);
}

/* Hexadecimal ("0x"), octal (leading '0') or decimal text of len bytes. */
double nondec2awknum(char *str, size_t len)
{
	double retval = 0;
	if (len >= 2 && str[0] == '0' && (str[1] == 'x' || str[1] == 'X')) {
		for (size_t i = 2; i < len && std::isxdigit((unsigned char) str[i]); i++) {
			int c = (unsigned char) str[i];
			int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
			retval = retval * 16 + digit;
		}
		return retval;
	}
	if (len >= 1 && str[0] == '0') {
		size_t i = 0;
		for (; i < len && std::isdigit((unsigned char) str[i]); i++) {
			if (str[i] == '8' || str[i] == '9')
				break;
			retval = retval * 8 + (str[i] - '0');
		}
		if (i >= len || (str[i] != '8' && str[i] != '9'))
			return retval;
	}
	char save = str[len];
	str[len] = '\0';
	retval = std::strtod(str, nullptr);
	str[len] = save;
	return retval;
}

#define STANDIN(fn, word) \
	Node *fn(int) { fatal(_("%s: not available"), word); }

STANDIN(do_and, "and")
STANDIN(do_atan2, "atan2")
STANDIN(do_bindtextdomain, "bindtextdomain")
STANDIN(do_compl, "compl")
STANDIN(do_cos, "cos")
STANDIN(do_dcgettext, "dcgettext")
STANDIN(do_dcngettext, "dcngettext")
STANDIN(do_exp, "exp")
STANDIN(do_fflush, "fflush")
STANDIN(do_index, "index")
STANDIN(do_int, "int")
STANDIN(do_isarray, "isarray")
STANDIN(do_length, "length")
STANDIN(do_log, "log")
STANDIN(do_lshift, "lshift")
STANDIN(do_match, "match")
STANDIN(do_mktime, "mktime")
STANDIN(do_or, "or")
STANDIN(do_rand, "rand")
STANDIN(do_rshift, "rshift")
STANDIN(do_sin, "sin")
STANDIN(do_sprintf, "sprintf")
STANDIN(do_sqrt, "sqrt")
STANDIN(do_srand, "srand")
STANDIN(do_strftime, "strftime")
STANDIN(do_strtonum, "strtonum")
STANDIN(do_substr, "substr")
STANDIN(do_system, "system")
STANDIN(do_systime, "systime")
STANDIN(do_tolower, "tolower")
STANDIN(do_toupper, "toupper")
STANDIN(do_xor, "xor")

void do_printf(int, int)
{
	fatal(_("%s: not available"), "printf");
}

Node *do_sub(int, unsigned int flags)
{
	fatal(_("%s: not available"), (flags & GENSUB) != 0 ? "gensub" : ((flags & GSUB) != 0 ? "gsub" : "sub"));
}

/* Byte-wise case-insensitive comparison, enough until the multibyte one exists. */
int strncasecmpmbs(const char *s1, const char *s2, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		int c1 = std::tolower((unsigned char) s1[i]), c2 = std::tolower((unsigned char) s2[i]);
		if (c1 != c2)
			return c1 - c2;
	}
	return 0;
}
