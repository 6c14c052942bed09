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
