# Field values are read in place from the record; whatever keeps one past
# the record (a variable, an array, a parameter, the stack across getline,
# a compiled pattern, an extension) keeps its text when the record, a
# field, NF or $0 changes, and read-only uses see the same text as copies.
=== fields kept in variables and arrays keep their text across records
--- args
'NR == 1 { x = $1; y = $0 } { a[NR] = $2; b[$1] = $0 } END { print x, y; for (i = 1; i <= NR; i++) print i, a[i]; print b["p"], b["r"] }'
--- stdin
p q
r stu vw
ab
--- stdout
p p q
1 q
2 stu
3 
p q r stu vw

=== special variables set from fields keep their text across records
--- args
'NR == 1 { OFS = $2; SUBSEP = $3; CONVFMT = $4 } { a[$1, $1] = 1; for (k in a) s = k; x = 0.123456 ""; print $1, s, x; delete a }'
--- stdin
a - : %.2f
b + ; %.3f
--- stdout
a-a:a-0.12
b-b:b-0.12

=== kept fields survive a record that outgrows the record buffer
--- args
'{ k[NR] = $1; t[NR] = $NF; z[NR] = $0 } END { for (i = 1; i <= NR; i++) print substr(k[i], 1, 3), length(k[i]), t[i], length(z[i]) }'
--- stdin
short a
Lxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx tail
mid b
Myyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy end
--- stdout
sho 5 a 7
Lxx 701 tail 706
mid 3 b 5
Myy 1501 end 1505

=== a field on the stack keeps its text across getline
--- args
'{ print $1, (getline), $1, $0 }'
--- stdin
a b
c d
--- stdout
a 1 c c d

=== $0 on the stack keeps its text across getline
--- args
'{ print $0, (getline), $0 }'
--- stdin
a b
c d
--- stdout
a b 1 c d

=== a field passed to a function keeps its text when the function reads a record
--- args
'function f(s, t) { getline; return s "/" t "/" $1 } { print f($1, $0) }'
--- stdin
a b
c d
--- stdout
a/a b/c

=== a field read before it is assigned keeps the old text
--- args
'{ x = $1; print $1, ($1 = "z"), $1, x, $0 }'
--- stdin
a b
--- stdout
a z z a z b

=== $0 read before it is assigned keeps the old text
--- args
'{ x = $0; y = $2; print $0, ($0 = "p q"), $1, x, y }'
--- stdin
a b
--- stdout
a b p q p a b b

=== fields read before NF drops them keep their text
--- args
'{ x = $3; print $3, (NF = 1), $0, x }'
--- stdin
a b c
--- stdout
c 1 a c

=== fields read before $0 is rebuilt keep their text, and so does the old $0
--- args
'{ r = $0; print $2, $0, ($1 = "Z"), $0, r }'
--- stdin
a  b
--- stdout
b a  b Z Z b a  b

=== fields of a rebuilt record read before $0 is assigned keep their text
--- args
'{ $1 = $1; n = length($0); print n, $1, $2, ($0 = "p q"), $1, $2 }'
--- stdin
a  b
--- stdout
3 a b p q p q

=== fields of a rebuilt record read before NF drops them keep their text
--- args
'{ $1 = $1; n = length($0); print n, $2, $3, (NF = 1), $0, $2 "|" }'
--- stdin
a  b  c
--- stdout
5 b c 1 a |

=== a field assigned to another field and then changed
--- args
'{ $2 = $1; $1 = "q"; print; $3 = $2 $2; print; print NF }'
--- stdin
a b c
--- stdout
q a c
q a aa
3

=== getline into a field keeps the field read before it
--- args
'{ x = $2; print $2, (getline $2 < "f"), $2, x, $0 }'
--- file f
new
--- stdin
a b c
--- stdout
b 1 new b a new c

=== sub on a field keeps the value read before it
--- args
'{ print $1, sub(/a/, "b", $1), $1, $0; print $0, gsub(/b/, "c"), $0 }'
--- stdin
aa b
--- stdout
aa 1 ba ba b
ba b 2 ca c

=== a field as a dynamic pattern across records
--- args
'{ print ($2 ~ $1), ("xyz" ~ $1) }'
--- stdin
a.c abc
^x ab
--- stdout
1 0
0 1

=== a field is one value: comparing it with itself and converting it
--- args
'{ print ($1 == $1), ($1 < $1), ($1 + 0), ($1 == 10), ($1 < 9), $1, length($1) }'
--- stdin
10.0 x
abc
+nan
--- stdout
1 0 10 1 0 10.0 4
1 0 0 0 0 abc 3
1 0 nan 0 0 +nan 4

=== a field converted to a number by one use reads afresh in the next
--- args
'{ OFMT = "%.2f"; s += $2; if ($1 > 0) c[$1]++; $3 = "z"; x = $0; print $2; print; for (k in c) print k }'
--- stdin
3.0 3.14159265 c
--- stdout
3.14159265
3.0 3.14159265 z
3.0

=== a field used as a subscript, a number and a string keeps each meaning
--- args
'{ c[$1]++; n += $1; s = s $1 } END { for (k in c) print k, c[k] | "sort"; close("sort"); print n, s }'
--- stdin
3 x
03 y
3 z
--- stdout
03 1
3 2
9 3033

=== a missing field is shared and stays the empty string
--- args
'{ x = $5; a[$5] = $6; print (x == 0), length(x), ($5 in a), (a[""] == "") }'
--- stdin
a
--- stdout
0 0 1 1

=== fields handed to an extension are whole strings
--- args
-l testext 'BEGIN { LINT = 1 } { ext_lint($1); ext_lint($2) }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdin
ab cd ef
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) warning: ext_lint: ab
tesk: cmd. line:1: (FILENAME=- FNR=1) warning: ext_lint: cd
--- stdout
testext exit 0

=== fields given to system and as file names are whole strings
--- args
'{ system("echo " $1); print "x" > $2; close($2); getline y < $2; print y }'
--- stdin
hi out.txt rest
--- stdout
hi
x
