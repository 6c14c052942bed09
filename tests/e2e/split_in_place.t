# split's pieces stored in the cells and texts of the last fill's
# values: whatever those values became in between (longer texts, numbers,
# texts whose characters were counted, deleted elements), the pieces
# come out as a fresh split gives them.
=== a value whose characters were counted takes a longer piece
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { split("aé-b", x, "-"); n = length(x[1]); split("ü€x-yy", x, "-"); print n, length(x[1]), x[1], x[2] }'
--- stdout
2 3 ü€x yy

=== a value appended to in place, then longer and shorter pieces
--- args
'BEGIN { split("a-b", x, "-"); x[1] = x[1] "0123456789012345678901234567890123456789"; x[2] = x[2] "z"; split("p-qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq-r", x, "-"); print x[1], length(x[2]), x[3], length(x); split("qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq-s", x, "-"); print length(x[1]), x[2], length(x) }'
--- stdout
p 70 r 3
70 s 2

=== a value that became a number
--- args
'BEGIN { split("7-8", x, "-"); y = x[1] * 2; split("abcdefghijklmnopqrstuvwxyz-9", x, "-"); print y, x[1], x[2] + 1, (x[2] == 9), (x[2] < 10) }'
--- stdout
14 abcdefghijklmnopqrstuvwxyz 10 1 1

=== a deleted element between two fills
--- args
'BEGIN { split("a-b-c", x, "-"); delete x[2]; n = split("p-q-r-s", x, "-"); print n, length(x), x[2], x[4]; delete x[4]; n = split("u-v-w-t-z", x, "-"); print n, length(x), x[4], x[5] }'
--- stdout
4 4 q s
5 5 t z

=== separators stored between the pieces, one more at each fill
--- args
'BEGIN { for (i = 1; i <= 3; i++) { s = s "ab" i ":"; n = split(s, x, ":", seps); printf "%d %d %s|%s|", n, length(seps), x[1], x[n - 1] } print "" }'
--- stdout
2 1 ab1|ab1|3 2 ab1|ab2|4 3 ab1|ab3|

=== pieces of growing and shrinking records
--- stdin
ab
abcdefghijklmnopqrstuvwxyz-0123456789-x
-
a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-q-r-s-t-u-v-w-x-y-z-aa-bb-cc-dd-ee-ff-gg
q-
--- args
'{ n = split($0, x, "-"); printf "%d %d [%s] [%s]\n", n, length(x), x[1], x[n] }'
--- stdout
1 1 [ab] [ab]
3 3 [abcdefghijklmnopqrstuvwxyz] [x]
2 2 [] []
33 33 [a] [gg]
2 2 [q] []

=== a split of fewer pieces: the elements above them are gone, whatever is done next
--- args
'BEGIN { split("a b c d e", x); split("p q", x); print length(x), (3 in x), (5 in x), x[2]; x[4] = "four"; print length(x), (3 in x), x[4]; for (k in x) printf "%s=%s ", k, x[k]; print "" }'
--- stdout
2 0 0 q
3 0 four
1=p 2=q 4=four 

=== delete, a sub-array and a shorter split after a split of fewer pieces
--- args
'BEGIN { split("a b c d", x); split("p q r", x); delete x[2]; print length(x), (2 in x), x[3]; split("s t", x); x[3]["in"] = 1; print length(x), isarray(x[3]), x[3]["in"]; n = split("u", x); print n, length(x), (3 in x) }'
--- stdout
2 0 r
3 1 1
1 1 0

=== sorted walk and asort of the pieces
--- args
'BEGIN { split("c a b d", x); split("z y x", x); PROCINFO["sorted_in"] = "@val_str_asc"; for (k in x) printf "%s ", x[k]; print ""; n = asort(x); print n, x[1], x[3], length(x), (4 in x) }'
--- stdout
x y z 
3 x z 3 0

=== the target as a parameter and as a local array
--- args
'function f(arr, s) { return split(s, arr) } function g(  loc, i) { for (i = 1; i <= 3; i++) { split(substr("abc", 1, i), loc, ""); printf "%d ", length(loc) } print "" } BEGIN { f(x, "a b c"); f(x, "d"); print length(x), x[1], (2 in x); g() }'
--- stdout
1 d 0
1 2 3 

=== numbers stored into pieces, then another split
--- args
'BEGIN { split("5 6 7", x); x[1]++; x[2] = x[2] * 2; split("8 9", x); print x[1] + x[2], length(x), (x[1] < 10), (3 in x) }'
--- stdout
17 2 1 0

=== the pieces through SYMTAB
--- args
'BEGIN { split("a b c", x); split("d e", x); print length(SYMTAB["x"]), SYMTAB["x"][2], (3 in SYMTAB["x"]) }'
--- stdout
2 e 0

=== the pieces in the variable dump
--- args
-d/dev/stdout 'BEGIN { split("a b c", x); split("d e", x) }'
--- stdout
ARGC: 1
ARGIND: 0
ARGV: array, 1 elements
BINMODE: 0
CONVFMT: "%.6g"
ERRNO: ""
FIELDWIDTHS: ""
FILENAME: ""
FNR: 0
FPAT: "[^[:space:]]+"
FS: " "
IGNORECASE: 0
LINT: 0
NF: 0
NR: 0
OFMT: "%.6g"
OFS: " "
ORS: "\n"
PREC: 53
RLENGTH: 0
ROUNDMODE: "N"
RS: "\n"
RSTART: 0
RT: ""
SUBSEP: "\034"
TEXTDOMAIN: "messages"
x: array, 2 elements
