=== index: empty needle, positions, absent, longer needle
--- args
'BEGIN { print index("abc", ""), index("", ""), index("abc", "c"), index("abc", "bc"), index("abc", "x"), index("ab", "abc"), index(12345, 34) }'
--- stdout
1 1 3 2 0 0 3
=== index with IGNORECASE, and NUL bytes compared as bytes
--- args
'BEGIN { IGNORECASE = 1; print index("ABC", "b"), index("xABc", "bC"), index("A\0B", "a\0c"), index("A\0B", "a\0b"); IGNORECASE = 0; print index("ABC", "b"), index("x\0ab", "\0a") }'
--- stdout
2 3 0 1
0 2
=== index: an array as first argument is fatal
--- args
'BEGIN { a[1]; print index(a, "x") }'
--- stderr
tesk: cmd. line:1: fatal: attempt to use array `a' in a scalar context
--- status
2

=== length of strings, numbers, arrays and $0
--- args
'BEGIN { a[1]; a[2]; a[3]; print length("hello"), length(""), length(12345), length(1/3), length(a), length(x) } { print length(), length, length($2) }'
--- stdin
one two
--- stdout
5 0 5 8 3 0
7 7 3

=== length of an array: lint once, fatal in POSIX mode
--- args
--lint 'BEGIN { a[1] = 1; print length(a); print length(a) }'
--- stdout
1
1
--- stderr
tesk: cmd. line:1: warning: `length(array)' is a tesk extension
=== length of an array under --posix
--- args
--posix 'BEGIN { a[1] = 1; print length(a) }'
--- stderr
tesk: cmd. line:1: fatal: length: received array argument
--- status
2

=== substr: start and length at every edge
--- args
'BEGIN { n = "+nan" + 0; s = "hello"
print substr(s, 2) "|" substr(s, 0) "|" substr(s, 1.9, 2) "|" substr(s, 2, 0) "|" substr(s, 9) "|" substr(s, -1, 3)
print substr(s, 0, 2) "|" substr(s, 2.7) "|" substr(s, 2, 1.9) "|" substr(s, 2, 0.5) "|" substr(s, 5) "|" substr(s, 6) "|" substr(s, 2, -1)
print substr(s, n) "|" substr(s, 2, n) "|" substr(s, 2, 1e10) "|" substr(s, 1e10) "|" substr(s, 3, 1e300) "|" substr("", 1) "|" substr(12345, 2, 3) }'
--- stdout
ello|hello|he|||hel
he|ello|e||o||
hello||ello||llo||234

=== substr lint warnings
--- args
--lint 'BEGIN { s = "abc"; x = substr(s, 0); x = substr(s, 1.5); x = substr("", 1); x = substr(s, 5); x = substr(s, 2, 10); x = substr(s, 1, -1); x = substr(s, 1, 1.5); x = substr(s, 1, 5e9) }'
--- stderr
tesk: cmd. line:1: warning: substr: start index 0 is invalid, using 1
tesk: cmd. line:1: warning: substr: non-integer start index 1.5 will be truncated
tesk: cmd. line:1: warning: substr: source string is zero length
tesk: cmd. line:1: warning: substr: start index 5 is past end of string
tesk: cmd. line:1: warning: substr: length 10 at start index 2 exceeds length of first argument (3)
tesk: cmd. line:1: warning: substr: length -1 is not >= 1
tesk: cmd. line:1: warning: substr: non-integer length 1.5 will be truncated
tesk: cmd. line:1: warning: substr: length 5e+09 too big for string indexing, truncating to 4.29497e+09
tesk: cmd. line:1: warning: substr: length 5e+09 at start index 1 exceeds length of first argument (3)
=== substr under --lint=invalid: only negative lengths are reported
--- args
--lint=invalid 'BEGIN { x = substr("abc", 1, 0); x = substr("abc", 1, -1) }'
--- stderr
tesk: cmd. line:1: warning: substr: length -1 is not >= 0

=== match: RSTART and RLENGTH on success and failure
--- args
'BEGIN { print match("foobar", /o+/), RSTART, RLENGTH; print match("foo", /x/), RSTART, RLENGTH; print match("abc", /$/), RSTART, RLENGTH; r = "b+"; print match("abbbc", r), RLENGTH }'
--- stdout
2 2 2
0 0 -1
4 4 0
2 3
=== match with an array: groups, starts and lengths
--- args
'BEGIN { match("ab12", /([a-z]+)([0-9]+)/, m); print m[0], m[1], m[2], m[1, "start"], m[1, "length"], m[2, "start"], m[2, "length"], (m[2] < 9), length(m)
SUBSEP = ":"; match("xaby", /a(q)?(b)/, m); print length(m), (1 in m), m[2], m["2:start"], m["0:length"]
print match("zzz", /a/, m), length(m) }'
--- stdout
ab12 ab 12 1 2 3 2 0 9
6 0 b 3 2
0 0
=== match: a third argument that is not an array is fatal
--- args
'BEGIN { match("a", /a/, 5) }'
--- stderr
tesk: cmd. line:1: fatal: match: third argument is not an array
--- status
2

=== tolower, toupper and isarray
--- args
'BEGIN { print tolower("ABC def 12"), toupper("abc DEF 12"), toupper(1e3), tolower(""); a[1]; print isarray(a), isarray(x), isarray(1), isarray(a[1]) }'
--- stdout
abc def 12 ABC DEF 12 1000 
1 0 0 0
=== non-string arguments under --lint
--- args
--lint 'BEGIN { x = index(1, 2); x = length(3); x = tolower(4); x = toupper(5) }'
--- stderr
tesk: cmd. line:1: warning: index: received non-string first argument
tesk: cmd. line:1: warning: index: received non-string second argument
tesk: cmd. line:1: warning: length: received non-string argument
tesk: cmd. line:1: warning: tolower: received non-string argument
tesk: cmd. line:1: warning: toupper: received non-string argument

=== UTF-8: index, length and substr count characters
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { s = "aéb"; print index(s, "b"), index(s, "é"), length(s), substr(s, 2, 1), substr(s, 3), substr(s, 2), substr("日本語", 2, 1); IGNORECASE = 1; print index("xÉy", "é"), index("xÉy", "Y") }'
--- stdout
3 2 3 é b éb 本
2 3
=== UTF-8: match positions are characters, also for groups and empty matches
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { print match("aéb", /b/), RLENGTH; print match("éé", /é+/), RLENGTH; print match("éa", /$/), RLENGTH; match("xéyz", /(é)(y)(q*)/, m); print m[1, "start"], m[1, "length"], m[2, "start"], m[3, "start"], m[3, "length"] }'
--- stdout
3 1
1 2
3 0
2 1 3 4 0
=== UTF-8: case changes of multibyte letters
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { print toupper("aéb ß"), tolower("ÀÉÎ Ω"), length(toupper("é")) }'
--- stdout
AÉB ß àéî ω 1
=== UTF-8: a byte that starts no character is one character and is kept
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { t = "é\377b"; print length(t), index(t, "b"), (substr(t, 2) == "\377b"), (toupper(t) == "É\377B"), (tolower("A\377") == "a\377"); print match(t, /b/), length("\377\376") }'
--- stdout
3 3 1 1 1
3 2
=== UTF-8: comparison under IGNORECASE folds characters and tells invalid bytes apart
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { IGNORECASE = 1; print ("É" == "é"), ("\377" == "\376"), ("a\377" == "A\377"), ("ab" < "AC") }'
--- stdout
1 0 1 1
