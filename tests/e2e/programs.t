# Whole AWK programs and one-liners as a daily user writes them, grouped by
# topic: precedence and lexing traps, number/string rules, control flow and
# exit status, functions, arrays and their traversal orders, built-ins.

=== precedence: unary minus, power, not and concatenation with a negative
--- args
'BEGIN { x = 2; print 2^3^2, -x^2, 2^-1, 1 - -1, - -3, !y, !"0", !0; print 1 " " -1; print -1 " " -2 }'
--- stdout
512 -4 0.5 2 3 1 0 1
1-1
-1-2

=== precedence: slash after an operand divides, a slash that starts an operand is a regexp
--- args
'BEGIN { a = 12; b = 2; c = 3; print a / b / c, a /b/ c; $0 = "x/y"; print /\//, ($0 ~ /[/]/) }'
--- stdout
2 2
1 1

=== precedence: $i++ increments the field, $(i++) the index
--- args
'{ i = 1; print $i++, i, $1; print $(i++), i }'
--- stdin
1 2 3
--- stdout
1 1 2
2 2

=== lexing: a number stops where its text stops being a number
--- args
'BEGIN { print 1e+x, 12x, 0x1F, 1e3 1 }'
--- stdout
10 12 31 10001

=== redirection target is a concatenation, getline's source is not
--- args
'BEGIN { print "out" > "f" "g"; close("fg"); r = getline line < "a" "b"; print r, line; getline line < "fg"; print line; print 1, 2 > "/dev/stderr" }'
--- file a
from-a
--- stdout
1b from-a
out
--- stderr
1 2

=== comparisons chain only through parentheses
--- args
'BEGIN { print 1 < 2 < 3 }'
--- stderr
tesk: cmd. line:1: BEGIN { print 1 < 2 < 3 }
tesk: cmd. line:1:                     ^ syntax error
--- status
1

=== fields that look numeric compare as numbers, constants as strings
--- args
'{ print ($1 < $2), ($1 < "9"), ($3 == 16), ($4 == 100), ($5 == 5); $2 = "9"; print ($1 < $2) }'
--- stdin
10 9 0x10 1e2 +5
--- stdout
0 1 0 1 1
1

=== print uses OFMT, text conversion and subscripts use CONVFMT, integers neither
--- args
'BEGIN { CONVFMT = "%.2f"; OFMT = "%.4f"; x = 3.14159265; print x, x ""; printf "%s\n", x; a[x] = 1; for (k in a) print k; print 17 "", 2^31 "" }'
--- stdout
3.1416 3.14
3.14
3.14
17 2147483648

=== uninitialised values are both 0 and the empty string
--- args
'BEGIN { print (x == 0), (x == ""), length(x), x + 0, "[" x "]"; print a[1] "|" (1 in a); y++; print y, ++z }'
--- stdout
1 1 0 0 []
|1
1 1

=== exit with a value after an earlier exit replaces its status, even an uninitialised one
--- args
'BEGIN { exit 3 } END { exit status }'
--- status
0

=== next and exit inside functions
--- args
'function skip() { next } function quit(s) { exit s } NR == 2 { skip() } NR == 3 { quit(4) } { print } END { print "end", NR }'
--- stdin
a
b
c
d
--- stdout
a
end 3
--- status
4

=== switch: fall through, regexp cases, and a string case matching a number
--- args
'{ switch ($1) { case 1: print "one"; case 2: print "two"; break; case /^a/: print "a-word"; break; default: print "other" } } END { switch (1) { case "1": print "string one" } }'
--- stdin
1.0
2
apple
zz
--- stdout
one
two
two
a-word
other
string one

=== loops: break and continue, and continue through a switch
--- args
'BEGIN { for (i = 0; i < 10; i++) { if (i == 2) continue; if (i == 5) break; printf "%d ", i }; print ""; while (j < 4) { j++; switch (j) { case 2: continue; default: printf "%d ", j } }; print ""; do k++; while (k < 3); print k }'
--- stdout
0 1 3 4 
1 3 4 
3

=== functions: recursion, an untyped argument becoming an array, locals cleared per call
--- args
'function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) } function fill(a, n,  i) { for (i = 1; i <= n; i++) a[i] = i * i } function count(n,  loc) { loc[n]; if (n > 0) count(n - 1); return length(loc) } BEGIN { print fact(10); fill(sq, 4); print length(sq), sq[3]; print count(3), count(2) }'
--- stdout
3628800
4 9
1 1

=== functions: indirect calls and an array passed down two levels
--- args
'function add(a, b) { return a + b } function inner(x) { x["k"] = 1 } function outer(y) { inner(y); return length(y) } BEGIN { f = "add"; print @f(2, 3); print outer(arr), arr["k"] }'
--- stdout
5
1 1

=== arrays: SUBSEP subscripts and (i, j) in a
--- args
'BEGIN { a[1, 2] = 3; SUBSEP = ":"; b[1, 2] = 4; for (k in b) print k; print ((1, 2) in b), ((2, 1) in b), length(a) }'
--- stdout
1:2
1 0 1

=== arrays: deleting during for-in visits the listed indices, delete empties
--- args
'BEGIN { for (i = 0; i < 5; i++) a[i]; for (k in a) { delete a[k]; n++ }; print n, length(a); b[1]; delete b; b["x"]; print length(b), ("x" in b) }'
--- stdout
5 0
1 1

=== for-in in every named order
--- args
'BEGIN { a["x"] = 3; a["b"] = 10; a[2] = "z"; a[10] = 1; a["y"] = 2; n = split("@ind_str_asc @ind_str_desc @ind_num_asc @ind_num_desc @val_type_asc @val_type_desc @val_str_asc @val_str_desc @val_num_asc @val_num_desc", o); for (i = 1; i <= n; i++) { PROCINFO["sorted_in"] = o[i]; s = o[i] ":"; for (k in a) s = s " " k; print s } }'
--- stdout
@ind_str_asc: 10 2 b x y
@ind_str_desc: y x b 2 10
@ind_num_asc: b x y 2 10
@ind_num_desc: 10 2 y x b
@val_type_asc: 10 y x b 2
@val_type_desc: 2 b x y 10
@val_str_asc: 10 b y x 2
@val_str_desc: 2 x y b 10
@val_num_asc: 2 10 y x b
@val_num_desc: b x y 10 2

=== for-in and asort, asorti with a user comparison function
--- args
'function desc(i1, v1, i2, v2) { return v2 - v1 } function byind(i1, v1, i2, v2) { return i1 < i2 ? 1 : i1 > i2 ? -1 : 0 } BEGIN { a["x"] = 1; a["y"] = 3; a["z"] = 2; PROCINFO["sorted_in"] = "desc"; for (k in a) printf "%s ", k; print ""; n = asort(a, b, "desc"); print n, b[1], b[2], b[3]; n = asorti(a, c, "byind"); print c[1], c[2], c[3]; asort(a, d, "@val_num_asc"); print d[1] d[2] d[3] }'
--- stdout
y z x 
3 3 2 1
z y x
123

=== asort puts numbers before strings, input numbers compare numerically
--- args
'{ for (i = 1; i <= NF; i++) f[i] = $i; n = asort(f); for (i = 1; i <= n; i++) printf "%s ", f[i]; print ""; c[1] = "10"; c[2] = "9"; c[3] = 8; n = asort(c); print c[1], c[2], c[3] }'
--- stdin
10 9 abc 8
--- stdout
8 9 10 abc 
8 10 9

=== arrays of arrays: nested loops, sub-array length, delete of a sub-array
--- args
'BEGIN { a["x"][1] = 1; a["x"][2] = 2; a["y"]["z"] = 3; for (i in a) for (j in a[i]) print i, j, a[i][j]; print length(a["x"]), isarray(a["x"]), isarray(a["x"][1]); delete a["x"]; print length(a) }'
--- stdout
x 1 1
x 2 2
y z 3
2 1 0
1

=== substr, index, match and split on the usual edges
--- args
'BEGIN { print substr("hello", 2, 3), substr("hello", 0), substr("hello", -1, 3), substr("hello", 1.9, 2), substr("hello", 9) "|"; print index("abc", "c"), index("abc", ""), match("foobar", /o+/), RSTART, RLENGTH; n = split("a1b22c", p, /[0-9]+/, s); print n, p[3], s[2]; print split("a.b.c", q, "."), split("", q), length(q) }'
--- stdout
ell hello hel he |
3 1 2 2 2
3 c 22
3 0 0

=== sub, gsub and gensub replacement texts
--- args
'BEGIN { s = "hello world"; print gsub(/o/, "[&]", s), s; t = "aaa"; sub(/a/, "\\&", t); print t; u = "abc"; print gsub(//, "-", u), u; print gensub(/([0-9]+)/, "<\\1>", "g", "a1b22"), gensub(/o/, "0", 2, "foo boo") }'
--- stdout
2 hell[o] w[o]rld
&aa
4 -a-b-c-
a<1>b<22> fo0 boo

=== classic one-liners over input
--- args
'!seen[$1]++ { order[++n] = $1 } { sum[$1] += $2 } END { for (i = 1; i <= n; i++) printf "%-3s%5.1f\n", order[i], sum[order[i]] }'
--- stdin
b 2
a 1
b 3.5
--- stdout
b    5.5
a    1.0

=== field assignment rebuilds the record with OFS, NF changes cut or extend it
--- args
-v OFS=- '{ $1 = $1; print; $(NF + 2) = "z"; print; print NF; NF = 2; print }'
--- stdin
a b c
--- stdout
a-b-c
a-b-c--z
5
a-b

=== lint names the parameter as written when an untyped argument is read
--- args
--lint 'function f(a) { return a "" } BEGIN { print "[" f(x) "]" }'
--- stdout
[]
--- stderr
tesk: cmd. line:1: warning: reference to uninitialized argument `a'
