# split and patsplit into an array that already holds elements: the
# array ends as if cleared and filled afresh, whatever its last fill,
# whatever else was put in it, and whoever still holds its old values.
=== a second split with fewer pieces leaves only its own
--- args
'BEGIN { n = split("a b c d", x); m = split("p q", x); print n, m, length(x); for (k in x) print k, x[k] }'
--- stdout
4 2 2
1 p
2 q

=== more pieces, then none
--- args
'BEGIN { split("a", x); split("a b c", x); print length(x), x[3]; n = split("", x); print n, length(x), (1 in x) }'
--- stdout
3 c
0 0 0

=== a hundred pieces, then three
--- args
'BEGIN { for (i = 1; i <= 100; i++) s = s i " "; n = split(s, x); m = split("a b c", x); print n, m, length(x), (50 in x), (100 in x); for (k in x) printf "%s ", k; print "" }'
--- stdout
100 3 3 0 0
1 2 3 

=== elements that the program added or deleted since the last split
--- args
'BEGIN { split("a b", x); x[5] = "e"; x[3] = "c"; x[0] = "z"; n = split("p q r s", x); print n, length(x), x[3], x[4], (5 in x), (0 in x); delete x[2]; n = split("u v w", x); print n, length(x), x[2] }'
--- stdout
4 4 r s 0 0
3 3 v

=== a target holding string keys, numbers and a sub-array
--- args
'BEGIN { x["k"] = 1; x[1] = 5; x[2][1] = 1; x[-4] = 2; n = split("u v w", x); print n, length(x), ("k" in x), (-4 in x), isarray(x[2]), x[1] x[2] x[3] }'
--- stdout
3 3 0 0 0 uvw

=== a value still held elsewhere keeps its text
--- args
'BEGIN { split("old1 old2", x); y = x[1]; z = x[2]; split("new", x); print y, z, x[1], length(x) }'
--- stdout
old1 old2 new 1

=== split of the array's own element
--- args
'BEGIN { split("a:b c:d", x, " "); n = split(x[2], x, ":"); print n, x[1], x[2], length(x); split("p-q-r", y, "-"); n = split(y[1] y[2] y[3], y, ""); print n, y[1], y[3] }'
--- stdout
2 c d 2
3 p r

=== split into an array that a for-in walks
--- args
'BEGIN { split("a b c d", x); for (k in x) { n = split("p q", x); print k, n, length(x), x[2] } }'
--- stdout
1 2 2 q
2 2 2 q
3 2 2 q
4 2 2 q

=== pieces are fresh strings that may be numbers at every fill
--- args
'BEGIN { split("10 9 010", x); print (x[1] > x[2]), (x[3] == 10), (x[1] == "10"); y = x[1] + 0; split("abc 5", x); print (x[1] == 10), (x[2] < 10), x[1] }'
--- stdout
1 1 1
0 1 abc

=== a function's local array, split on every call
--- args
'function f(s,  a) { return split(s, a) " " length(a) } BEGIN { print f("a b"), f("c d e"), f("") }'
--- stdout
2 2 3 3 0 0

=== separators of a second split with fewer pieces
--- args
'BEGIN { n = split("a:b:c", x, ":", s); m = split("p", x, ":", s); print n, m, length(x), length(s); split(" a  b ", x, " ", s); print length(s), "[" s[0] "]", "[" s[1] "]", "[" s[2] "]" }'
--- stdout
3 1 1 0
3 [ ] [  ] [ ]

=== patsplit again into the same arrays
--- args
'BEGIN { n = patsplit("a1b22c", x, /[0-9]+/, s); print n, x[1], x[2], s[0], s[1], s[2]; m = patsplit("x9", x, /[0-9]+/, s); print m, length(x), x[1], length(s), s[0] }'
--- stdout
2 1 22 a b c
1 1 9 1 x

=== pieces of multibyte text
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { split("é-ü-ß", x, "-"); n = split("€-é", x, "-"); print n, length(x), x[1], length(x[2]) }'
--- stdout
2 2 € 1
