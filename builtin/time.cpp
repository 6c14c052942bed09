/*
 * time.cpp: the time built-ins strftime, systime and mktime over the
 * platform's time functions, and the message-catalog built-ins
 * dcgettext, dcngettext and bindtextdomain over gettext. The default
 * strftime format is PROCINFO["strftime"] when PROCINFO exists; the
 * default text domain is TEXTDOMAIN.
 */
#include "builtin/builtin.h"

#include "array/array.h"
#include "interp/interp.h"

#include <libintl.h>

#include <cinttypes>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

/* Ends a value's text at its length (it may lie inside the record) and
 * puts the byte back later; nested uses restore in reverse order. */
struct TextEnd {
	Node *n;
	char saved;
};

static TextEnd end_text(Node *n)
{
	TextEnd e{n, n->stptr[n->stlen]};
	n->stptr[n->stlen] = '\0';
	return e;
}

static void restore_text(TextEnd e)
{
	e.n->stptr[e.n->stlen] = e.saved;
}

/* A double as a 64-bit integer, truncated toward zero and saturated. */
static int64_t to_int64(double d)
{
	if (std::isnan(d))
		return 0;
	if (d >= 9223372036854775807.0)
		return INT64_MAX;
	if (d <= -9223372036854775808.0)
		return INT64_MIN;
	return static_cast<int64_t>(d);
}

/* ------------------------------------------------------------- strftime */

/* The default format: PROCINFO["strftime"] with a reference, or null. */
static Node *procinfo_format()
{
	static Node *key;
	if (PROCINFO_node == nullptr)
		return nullptr;
	if (key == nullptr)
		key = make_string("strftime", 8);
	Node *v = in_array(PROCINFO_node, key);
	if (v == nullptr || v->type != Node_val)
		return nullptr;
	if (do_lint() && (v->flags & STRING) == 0)
		lintwarn(_("strftime: format value in PROCINFO[\"strftime\"] has numeric type"));
	return force_string(dupnode(v));
}

/* Whether the third argument of strftime asks for UTC. */
static bool utc_wanted(Node *flag)
{
	if ((flag->flags & (NUMBER | NUMCUR)) != 0)
		return flag->numval != 0;
	return force_string(flag)->stlen > 0;
}

static Node *format_time(const char *format, size_t format_len, const struct tm *tm)
{
	char stackbuf[1024];
	char *buf = stackbuf;
	size_t bufsize = sizeof(stackbuf);
	size_t len;
	/* A zero answer is either no room or an empty result: grow up to a bound. */
	while ((len = std::strftime(buf, bufsize, format, tm)) == 0 && bufsize < 1024 * format_len) {
		bufsize *= 2;
		if (buf == stackbuf)
			emalloc(buf, char *, bufsize, "do_strftime");
		else
			erealloc(buf, char *, bufsize, "do_strftime");
	}
	Node *r = make_string(buf, len);
	if (buf != stackbuf)
		efree(buf);
	return r;
}

Node *do_strftime(int nargs)
{
	Node *t1 = procinfo_format();
	bool do_gmt = false;
	time_t fclock = std::time(nullptr);

	if (nargs == 3) {
		Node *t3 = POP_SCALAR();
		do_gmt = utc_wanted(t3);
		DEREF(t3);
	}
	if (nargs >= 2) {
		Node *t2 = POP_SCALAR();
		if (do_lint() && (t2->flags & (NUMBER | NUMCUR)) == 0)
			lintwarn(_("strftime: received non-numeric second argument"));
		/* Time stamps are 32-bit: the low 32 bits of the integer value. */
		int32_t clock_val = static_cast<int32_t>(static_cast<uint32_t>(to_int64(force_number(t2)->numval)));
		DEREF(t2);
		if (clock_val < 0) {
			if (t1 != nullptr)
				DEREF(t1);
			fatal(_("strftime: second argument less than 0 or too big for time_t"));
		}
		fclock = clock_val;
	}
	if (nargs >= 1) {
		if (t1 != nullptr)
			DEREF(t1);
		t1 = POP_SCALAR();
		if (do_lint() && (t1->flags & (STRING | STRCUR)) == 0)
			lintwarn(_("strftime: received non-string first argument"));
		t1 = force_string(t1);
		if (t1->stlen == 0) {
			if (do_lint())
				lintwarn(_("strftime: received empty format string"));
			DEREF(t1);
			return make_string("", 0);
		}
	}

	struct tm tmbuf;
	const struct tm *tm = do_gmt ? gmtime_r(&fclock, &tmbuf) : localtime_r(&fclock, &tmbuf);
	Node *r;
	if (tm == nullptr)
		r = make_string("", 0);
	else if (t1 == nullptr)
		r = format_time(def_strftime_format, std::strlen(def_strftime_format), tm);
	else {
		TextEnd e = end_text(t1);
		r = format_time(t1->stptr, t1->stlen, tm);
		restore_text(e);
	}
	if (t1 != nullptr)
		DEREF(t1);
	return r;
}

/* -------------------------------------------------------- systime, mktime */

Node *do_systime(int)
{
	return make_number(static_cast<double>(std::time(nullptr)));
}

Node *do_mktime(int)
{
	Node *t1 = POP_SCALAR();
	if (do_lint() && (t1->flags & (STRING | STRCUR)) == 0)
		lintwarn(_("mktime: received non-string argument"));
	t1 = force_string(t1);

	/* Values not given keep in-range defaults, so only given ones are checked. */
	long year = 0;
	int month = 1, day = 1, hour = 0, minute = 0, second = 0, dst = -1;
	TextEnd e = end_text(t1);
	int count = std::sscanf(t1->stptr, "%ld %d %d %d %d %d %d", &year, &month, &day, &hour, &minute,
				&second, &dst);
	restore_text(e);
	DEREF(t1);

	if (do_lint() && (second < 0 || second > 60 || minute < 0 || minute > 60 || hour < 0 || hour > 23 ||
			  day < 1 || day > 31 || month < 1 || month > 12))
		lintwarn(_("mktime: at least one of the values is out of the default range"));
	if (count < 6 || month == INT_MIN || year < INT_MIN + 1900L || year - 1900 > INT_MAX)
		return make_number(-1);

	struct tm then = {};
	then.tm_sec = second;
	then.tm_min = minute;
	then.tm_hour = hour;
	then.tm_mday = day;
	then.tm_mon = month - 1;
	then.tm_year = static_cast<int>(year - 1900);
	then.tm_isdst = dst;
	return make_number(static_cast<double>(std::mktime(&then)));
}

/* ------------------------------------------------------ message catalogs */

struct LocaleCategory {
	const char *name;
	int category;
};

/* Sorted by name for the binary search. */
static const LocaleCategory cat_tab[] = {
	{"LC_ALL", LC_ALL},
	{"LC_COLLATE", LC_COLLATE},
	{"LC_CTYPE", LC_CTYPE},
	{"LC_MESSAGES", LC_MESSAGES},
	{"LC_MONETARY", LC_MONETARY},
	{"LC_NUMERIC", LC_NUMERIC},
	{"LC_TIME", LC_TIME},
};

int localecategory_from_argument(Node *t)
{
	if (t == nullptr)
		return LC_MESSAGES;
	TextEnd e = end_text(t);
	int low = 0, high = static_cast<int>(sizeof(cat_tab) / sizeof(cat_tab[0])) - 1;
	int found = -1;
	while (low <= high && found < 0) {
		int mid = (low + high) / 2;
		int i = std::strcmp(t->stptr, cat_tab[mid].name);
		if (i < 0)
			high = mid - 1;
		else if (i > 0)
			low = mid + 1;
		else
			found = cat_tab[mid].category;
	}
	if (found < 0)
		fatal(_("dcgettext: `%s' is not a valid locale category"), t->stptr);
	restore_text(e);
	return found;
}

/* The optional trailing category and domain of the catalog built-ins,
 * popped when present (the category is the last argument). */
struct CatalogArgs {
	Node *category;
	Node *domain;
	int lc_cat;
};

static CatalogArgs pop_catalog_args(int nargs, int domain_at)
{
	CatalogArgs a{nullptr, nullptr, LC_MESSAGES};
	if (nargs == domain_at + 1) {
		a.category = POP_STRING();
		a.lc_cat = localecategory_from_argument(a.category);
	}
	if (nargs >= domain_at)
		a.domain = POP_STRING();
	return a;
}

static void release_catalog_args(CatalogArgs a)
{
	if (a.domain != nullptr)
		DEREF(a.domain);
	if (a.category != nullptr)
		DEREF(a.category);
}

/* A copy of what a catalog call answered; none answers the empty text. */
static Node *catalog_answer(const char *text)
{
	return text != nullptr ? make_string(text, std::strlen(text)) : make_string("", 0);
}

Node *do_dcgettext(int nargs)
{
	CatalogArgs a = pop_catalog_args(nargs, 2);
	Node *t1 = POP_STRING();
	TextEnd ed{}, e1 = end_text(t1);
	if (a.domain != nullptr)
		ed = end_text(a.domain);
	const char *domain = a.domain != nullptr ? a.domain->stptr : run_state.TEXTDOMAIN;
	Node *r = catalog_answer(dcgettext(domain, t1->stptr, a.lc_cat));
	if (a.domain != nullptr)
		restore_text(ed);
	restore_text(e1);
	DEREF(t1);
	release_catalog_args(a);
	return r;
}

Node *do_dcngettext(int nargs)
{
	CatalogArgs a = pop_catalog_args(nargs, 4);
	double d = POP_NUMBER();
	unsigned long number = static_cast<uint32_t>(to_int64(d));
	Node *t2 = POP_STRING();
	Node *t1 = POP_STRING();
	TextEnd ed{}, e1 = end_text(t1), e2 = end_text(t2);
	if (a.domain != nullptr)
		ed = end_text(a.domain);
	const char *domain = a.domain != nullptr ? a.domain->stptr : run_state.TEXTDOMAIN;
	Node *r = catalog_answer(dcngettext(domain, t1->stptr, t2->stptr, number, a.lc_cat));
	if (a.domain != nullptr)
		restore_text(ed);
	restore_text(e2);
	restore_text(e1);
	DEREF(t2);
	DEREF(t1);
	release_catalog_args(a);
	return r;
}

Node *do_bindtextdomain(int nargs)
{
	Node *t2 = nargs == 2 ? POP_STRING() : nullptr;
	Node *t1 = POP_STRING();
	TextEnd ed{}, e1 = end_text(t1);
	if (t2 != nullptr)
		ed = end_text(t2);
	const char *domain = t2 != nullptr ? t2->stptr : run_state.TEXTDOMAIN;
	/* No directory only asks for the current binding. */
	const char *directory = t1->stlen > 0 ? t1->stptr : nullptr;
	Node *r = catalog_answer(bindtextdomain(domain, directory));
	if (t2 != nullptr) {
		restore_text(ed);
		DEREF(t2);
	}
	restore_text(e1);
	DEREF(t1);
	return r;
}
