# $0 reads its record where it lies in the input buffer: a record, or a
# field of it, that is still in hand keeps its text while the buffer is
# refilled, grown or closed.

=== a field read before getline keeps its text while the buffer refills
--- env
AWKBUFSIZE=8
--- args
'{ print $1, (getline), $1, $0, NF }' a.txt
--- file a.txt
alpha one
beta two three
gamma
delta four
epsilon five six seven
--- stdout
alpha 1 beta beta two three 3
gamma 1 delta delta four 2
epsilon 0 epsilon epsilon five six seven 4

=== getline var leaves $0 and its fields as they were while the buffer refills
--- env
AWKBUFSIZE=5
--- args
'{ x = $2; getline v; print NR, x, $2, $0, "[" v "]" } END { print NR, $0 }' a.txt
--- file a.txt
a b c
d e f
g h i
j k l
m n
--- stdout
2 b b a b c [d e f]
4 h h g h i [j k l]
5 n n m n [j k l]
5 m n

=== a record longer than the buffer after one still in hand
--- env
AWKBUFSIZE=4
--- args
'{ print NR, length($0), prev, $1; prev = $1 } END { print $0 }' a.txt
--- file a.txt
short
a record much longer than the input buffer of four bytes
x
another long record that makes the buffer grow once more, and more
end
--- stdout
1 5  short
2 56 short a
3 1 a x
4 66 x another
5 3 another end
end

=== $0 and its fields in ENDFILE and END after nextfile and after the last file
--- args
'FNR == 2 { nextfile } ENDFILE { print FILENAME, $0, $2, NF } END { print NR, $0, $3 }' a.txt b.txt
--- file a.txt
a1 a2 a3
b1 b2 b3
c1 c2 c3
--- file b.txt
d1 d2 d3
--- stdout
a.txt b1 b2 b3 b2 3
b.txt d1 d2 d3 d2 3
3 d1 d2 d3 d3

=== $0 changed in the action, then the next record read
--- args
'{ $2 = "X"; s = $0; $0 = "new " NR; print s, $0, $2 } END { print $0, NF }' a.txt
--- file a.txt
a b c
d e f
--- stdout
a X c new 1 1
d X f new 2 2
new 2 2

=== paragraph mode and a regular-expression RS keep whole records across refills
--- env
AWKBUFSIZE=6
--- args
'BEGIN { RS = "" } { print NR ": " $0 " [" NF "]" } END { print NR, $1 }' a.txt
--- file a.txt
first paragraph
two lines

second one


third
--- stdout
1: first paragraph
two lines [4]
2: second one [2]
3: third [1]
3 third

