# Dynamic patterns used in turn whose texts differ in a single byte, at
# every length the comparison of texts treats on its own
=== patterns of the same length that differ in one byte are told apart
--- args
'BEGIN { n = split("a b ab ba abc abd abcd abcx abcde abxde abcdefg abcdxfg abcdefgh abcdefgx abcdefghijklmnop abcdefgxijklmnop abcdefghijklmnopq abcdefghijklmnopx", p, " ") } { s = ""; for (i = 1; i <= n; i++) s = s ($0 ~ p[i]); print s }'
--- stdin
a
ab
abcd
abcde
abcdefgh
abcdefghijklmnopq
abcdefgxijklmnopx
--- stdout
100000000000000000
111000000000000000
111010100000000000
111010101000000000
111010101010100000
111010101010101010
111010101010010100

=== two patterns in turn at one place that differ only in their last byte, or their first
--- args
'BEGIN { p[1] = "abcdefgh"; p[2] = "abcdefgx"; p[3] = "xbc"; p[4] = "abc" } { s = ""; for (i = 0; i < 8; i++) s = s ($0 ~ p[i % 2 + 1]) ($0 ~ p[i % 2 + 3]); print s }'
--- stdin
abcdefgh
abcdefgx
xbc
--- stdout
1001100110011001
0011001100110011
0100010001000100
