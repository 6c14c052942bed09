=== -l loads a library before parsing; its functions take and answer values
--- args
-l testext 'BEGIN { a[1]; a[2]; print ext_show(3) "|" ext_show("ab") "|" ext_show(u) "|" ext_show(a) "|" ext_show() }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
number 3|string ab|undefined|array 2|undefined
testext exit 0

=== @load loads a library while parsing; a name ending in .so is not tried again with .so
--- args
-e '@load "testext.so"' -e 'BEGIN { print ext_show(1.5) }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
number 1.5
testext exit 0

=== a library loaded by -l, again by -l and by @load, is loaded once
--- args
-l testext -l testext.so '@load "testext"
BEGIN { print ext_show("once") }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
string once
testext exit 0

=== with lint, the skipped @load and a second registration of a function are reported
--- args
--lint -l testext '@load "testext"
BEGIN { }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
testext exit 0
--- stderr
tesk: warning: make_builtin: function `ext_show' already defined
tesk: cmd. line:1: warning: `load' is a tesk extension
tesk: cmd. line:1: warning: already loaded shared library `testext'

=== a missing -l library ends the run before parsing
--- args
-l nosuch 'BEGIN { print "not reached" }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stderr
tesk: fatal: can't open shared library `nosuch' for reading (No such file or directory)
--- status
2

=== a missing @load library is a parse error
--- args
-e '@load "nosuch"' -e 'BEGIN { print "not reached" }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stderr
tesk: cmd. line:1: error: can't open shared library `nosuch' for reading (No such file or directory)
--- status
1

=== the current directory is not searched unless AWKLIBPATH names it
--- args
-l testext 'BEGIN { }'
--- file testext.so
not a library
--- stderr
tesk: fatal: can't open shared library `testext' for reading (No such file or directory)
--- status
2

=== a library found in the current directory is opened there, not along the system's library path
--- args
-l bad 'BEGIN { }'
--- env
AWKLIBPATH=.
--- file bad.so
not a library
--- stderr re -n
tesk: fatal: load_ext: cannot open library `bad\.so' \(\./bad\.so: .*\)\n\n
--- status
2

=== a library without dl_load
--- args
-l nodlload 'BEGIN { }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stderr re -n
tesk: fatal: load_ext: library `.*/nodlload\.so': cannot call function `dl_load' \(.*undefined symbol: dl_load\)\n\n
--- status
2

=== a library whose dl_load fails on the version: a warning, and what it registered stays
--- args
-l badversion 'BEGIN { print bad_fn() }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
7
--- stderr re -n
tesk: warning: badversion: version mismatch: needs 2\.0, tesk has 1\.0
tesk: warning: load_ext: library `.*/badversion\.so' initialization routine `dl_load' failed\n\n

=== no libraries in sandbox mode
--- args
--sandbox -l testext 'BEGIN { }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stderr
tesk: fatal: extensions are not allowed in sandbox mode
--- status
2

=== no libraries in POSIX mode
--- args
--posix -l testext 'BEGIN { }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stderr
tesk: fatal: -l / @load are tesk extensions
--- status
2

=== too many arguments: the ones beyond the declared count cannot be fetched
--- args
-l testext 'BEGIN { print ext_args(), ext_args("a"), ext_args("a", "b"), ext_args("a", "b", "c", "d") }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
0: 1:s 2:ss 4:ss--
testext exit 0

=== a second registration and names that are not identifiers answer false without a message
--- args
-l testext 'BEGIN { print TESTEXT_AGAIN, TESTEXT_BADNAMES }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
0 0
testext exit 0

=== an extension function that answers no result ends the run
--- args
-l testext 'BEGIN { ext_null() }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
testext exit 2
--- stderr
tesk: cmd. line:1: fatal: awk_value_to_node: received null retval
--- status
2

=== parameters of user functions reach extension functions, untyped ones become arrays
--- args
-l testext 'function show(p) { return ext_show(p) }
function fill(p) { ext_fill(p) }
function setarg(p) { ext_setarg(p); return p["in"] }
BEGIN { q[1]; print show(1), show(), show("s"), show(q); fill(arr); print arr["k"], setarg() }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
number 1 undefined string s array 1
v side
testext exit 0

=== special variables read by extensions cannot be changed by them; PROCINFO can
--- args
-l testext '{ print ext_var("NR"), ext_setvar("NR", 5), ext_setscalar("NR", 7), NR, ext_setvar("FS", ":"), FS "|" }
END { print ext_var("ENVIRON"), ext_aset(ENVIRON, "k", 1), ("k" in ENVIRON), ext_clear(ENVIRON)
      print ext_var("PROCINFO") != "", ext_aset(PROCINFO, "k", "v"), PROCINFO["k"] }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdin
a
b
--- stdout re
number 1 0 0 1 0  \|
number 2 0 0 2 0  \|
array \d+ 0 0 0
1 1 v
testext exit 0

=== variables: a new name becomes a global in SYMTAB, values are replaced in place or not
--- args
-l testext 'BEGIN { print ext_setvar("made", "hi"), ext_var("made"), ("made" in SYMTAB)
      y = "a" "b"; print ext_setscalar("y", 5), y, ext_setscalar("y", "text"), y
      z = y; print ext_setscalar("z", 1.5), z, y
      print ext_setvar("u", 3), u, ext_var("u", 2), ext_var("u", 4)
      print ext_setvar("SYMTAB", 1), ext_var("nosuch") }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
1 string hi 1
1 5 1 text
1 1.5 text
1 3 string 3 scalar
0 refused undefined
testext exit 0

=== array elements: get, set, delete, sub-arrays named after their parent
--- args
-l testext 'BEGIN { a["x"] = 1; print ext_aget(a, "x"), ext_aget(a, "y"), ext_aset(a, "y", "z"), a["y"]
      print ext_adel(a, "x"), ("x" in a), ext_adel(a, "x"), ext_subarray(a, "k"), a["k"]["in"]
      a["k"] = 1 }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
number 1 absent 1 z
1 0 1 1 side
testext exit 2
--- stderr
tesk: cmd. line:3: fatal: attempt to use array `a["k"]' in a scalar context
--- status
2

=== new arrays: as a new global, never by taking over an array that has a name
--- args
-l testext 'BEGIN { a[1] = 2; print ext_newarray("fresh"), ext_var("fresh"), ext_newarray("other", a), length(a), a[1]
      print ext_clear(a), length(a) }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
1 array 1 0 1 2
1 0
testext exit 0

=== flattening: every element once, marked ones deleted on release; a changed array is refused
--- args
-l testext 'BEGIN { a["x"] = 1; a[2] = "del"; a["y"] = "z"; ext_subarray(a, "s")
      print ext_flatten(a); print length(a), (2 in a)
      print ext_flatten(a, 1); delete a; print ext_flatten(a) }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
number 2=del s=array 1 x=number 1 y=z
3 0
s=array 1 x=number 1 y=z refused
not flattened
testext exit 0

=== value cookies, ERRNO, run-mode words and LINT
--- args
-l testext 'BEGIN { print ext_cookie("kept"), ext_var("COOKIE_VAR"); ext_errno(2); print ERRNO
      print ext_opts(); LINT = 1; print ext_opts(); LINT = 0; print ext_opts() }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
1 string kept
No such file or directory
000000
100000
000000
testext exit 0
--- stderr
tesk: cmd. line:2: warning: turning off `--lint' due to assignment to `LINT'

=== a lint warning of an extension is fatal once LINT is "fatal"
--- args
-l testext 'BEGIN { ext_lint("plain"); LINT = "fatal"; ext_lint("stop"); print "not reached" }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
testext exit 2
--- stderr
tesk: cmd. line:1: warning: ext_lint: plain
tesk: cmd. line:1: fatal: ext_lint: stop
--- status
2

=== exit handlers run newest first, once, with the final status
--- args
-l testext -l second 'BEGIN { print second_hello(); exit 3 } END { exit }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
hello from second
second exit 3
testext exit 3
--- status
3

=== --version lists the libraries' version strings, the later one first
--- args
-l testext -l second --version
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout re
TAV Awk 4\.1\.0, API: 1\.0
second 2\.0
testext 1\.0
Copyright.*

=== an input parser supplies the records of the files it takes, with RT
--- args
-l testext '{ print FILENAME ": " $0 " [" RT "]" }' in.up in.txt
--- env
AWKLIBPATH=@BIN@/tests/ext
--- file in.up
one
two
--- file in.txt
three
--- stdout
in.up: ONE [
]
in.up: TWO [
]
in.txt: three [
]
testext exit 0

=== extension() of an old-style library: init once with its answer, unload once at the end
--- args
'BEGIN { print extension("oldext"); print extension("oldext") "|"; print old_sum(1, 2), old_sum(5) }
END { exit 4 }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
42
|
3 5
oldext unloaded
--- status
4

=== old-style functions: fetching more arguments than declared
--- args
'BEGIN { extension("oldext"); old_sum(1, 2, 3) }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
oldext unloaded
--- stderr
tesk: cmd. line:1: fatal: function `old_sum' defined to take no more than 2 argument(s)
--- status
2

=== old-style functions: a missing required argument
--- args
'BEGIN { extension("oldext"); old_sum() }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stdout
oldext unloaded
--- stderr
tesk: cmd. line:1: fatal: function `old_sum': missing argument #1
--- status
2

=== extension() of a library without its init function
--- args
'BEGIN { extension("second", "nosuch_init") }'
--- env
AWKLIBPATH=@BIN@/tests/ext
--- stderr re -n
tesk: cmd\. line:1: fatal: extension: library `.*/second\.so': cannot call function `nosuch_init' \(.*undefined symbol: nosuch_init\)\n
--- status
2

=== the example library by -l: a string result, and an array filled with a number result
--- args
-l strext 'BEGIN { print repeat("ab", 3) "|" repeat("x", 0) "|" repeat("", 9) "|" repeat("y", 2.9)
n = words(" one  two\tthree\n", w); print n, w[1], w[2], w[3], length(w)
print words("", w), length(w) }'
--- env
AWKLIBPATH=@BIN@/examples/ext
--- stdout
ababab|||yy
3 one two three 3
0 0

=== the example library by @load: words keep the bytes of a UTF-8 text; extra arguments are not fetched
--- args
-e '@load "strext"' -e 'BEGIN { print words("né à\tçà", w, "extra"), w[1] "|" w[2] "|" w[3], repeat("é", 2, 7) }'
--- env
AWKLIBPATH=@BIN@/examples/ext
LC_ALL=C.UTF-8
--- stdout
3 né|à|çà éé

=== the example library: a call with fewer arguments than it fetches ends the run with its own message
--- args
-l strext 'BEGIN { print repeat("a") }'
--- env
AWKLIBPATH=@BIN@/examples/ext
--- stderr
tesk: cmd. line:1: fatal: repeat: needs a text and a count
--- status
2

=== the example library: a scalar where words wants an array
--- args
-l strext 'BEGIN { y = 1; words("a b", y) }'
--- env
AWKLIBPATH=@BIN@/examples/ext
--- stderr
tesk: cmd. line:1: fatal: words: needs a text and an array
--- status
2
