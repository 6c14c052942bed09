/*
 * byte_class.h: the byte tests of the named character classes
 * ([:alpha:] and the rest) as functions of this program, for the tables
 * of the DFA's lexer and the engine's bracket parser. A table that held
 * the C library's own functions would make the loader bind every one of
 * them at start-up; these reach the library only when a class is used.
 */
#ifndef TESK_REGEX_BYTE_CLASS_H
#define TESK_REGEX_BYTE_CLASS_H

#include <cctype>

inline int re_isalnum(int c) { return std::isalnum(c); }
inline int re_isalpha(int c) { return std::isalpha(c); }
inline int re_iscntrl(int c) { return std::iscntrl(c); }
inline int re_isdigit(int c) { return std::isdigit(c); }
inline int re_isgraph(int c) { return std::isgraph(c); }
inline int re_islower(int c) { return std::islower(c); }
inline int re_isprint(int c) { return std::isprint(c); }
inline int re_ispunct(int c) { return std::ispunct(c); }
inline int re_isspace(int c) { return std::isspace(c); }
inline int re_isupper(int c) { return std::isupper(c); }
inline int re_isxdigit(int c) { return std::isxdigit(c); }
inline int re_isblank(int c) { return c == ' ' || c == '\t'; }

#endif
