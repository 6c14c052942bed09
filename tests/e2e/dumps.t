# The variable dump (--dump-variables), the message-template output of
# translatable strings (--gen-pot) and the lint warning for parameters
# that hide global variables.

=== scalars, arrays and untyped variables, each number with all its digits whatever OFMT is
--- args
--dump-variables=/dev/stdout 'BEGIN { OFMT = "%.2f"; x = 0.1; q = 3.14159; n = 5; s = "x\ty\"z"; a[1]; a[2]; u; split("", e) }'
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
OFMT: "%.2f"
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
a: array, 2 elements
e: array, 0 elements
n: 5
q: 3.1415899999999999
s: "x\ty\"z"
u: uninitialized scalar
x: 0.10000000000000001

=== a field value read from input dumps as its text; the record counters as the dump is written
--- args
-d/dev/stdout '{ f = $1 }'
--- stdin
12
--- stdout re
ARGC: 1
(?:.*\n)*FILENAME: "-"
FNR: 1
(?:.*\n)*NF: 1
NR: 1
(?:.*\n)*RT: "\\n"
(?:.*\n)*f: "12"

=== a dump file that cannot be created falls back to standard error
--- args
--dump-variables=nodir/vars 'BEGIN { v = "x" }'
--- stderr re
tesk: warning: could not open `nodir/vars' for writing \(No such file or directory\)
tesk: warning: sending variable list to standard error
ARGC: 1
(?:.*\n)*TEXTDOMAIN: "messages"
v: "x"

=== the message template lists translatable strings with their place in a program file
--- args
--gen-pot -f ./prog.awk
--- file prog.awk
BEGIN {
	print _"hello"
	print dcngettext("one file", "%d files", n)
	print _"tab\there \"quoted\""
	print "not translatable"
}
--- stdout
#: prog.awk:2
msgid "hello"
msgstr ""

#: prog.awk:3
msgid "one file"
msgid_plural "%d files"
msgstr[0] ""
msgstr[1] ""

#: prog.awk:4
msgid "tab\there \"quoted\""
msgstr ""


=== strings of command-line text have no reference line; the program does not run
--- args
--gen-pot 'BEGIN { print "ran"; print _"x" dcgettext("y") }'
--- stdout
msgid "x"
msgstr ""

msgid "y"
msgstr ""


=== a long string is written in pieces of 70 characters, never cut inside an escape
--- args
--gen-pot 'BEGIN { print _"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"; print _"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\\tc" }'
--- stdout
msgid "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
"aaaaaaaaaaaa"
msgstr ""

msgid "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\\"
"tc"
msgstr ""


=== a parameter named like a global variable is reported once per function and parameter
--- args
--lint 'function f(x, y, z) { return x } function g(y) { return y } BEGIN { x = 1; y = 2; f(1); g(2) }'
--- stderr
tesk: cmd. line:1: warning: function `f': parameter `x' shadows global variable
tesk: cmd. line:1: warning: function `f': parameter `y' shadows global variable
tesk: cmd. line:1: warning: function `g': parameter `y' shadows global variable

=== with fatal lint the shadowed parameters stop the run
--- args
--lint=fatal 'function f(x) { return x } BEGIN { x = 1; print "ran"; f(1) }'
--- stderr
tesk: cmd. line:1: warning: function `f': parameter `x' shadows global variable
tesk: fatal: there were shadowed variables.
--- status
2

=== without lint nothing is reported
--- args
'function f(x) { return x } BEGIN { x = 1; print f(2) }'
--- stdout
2

