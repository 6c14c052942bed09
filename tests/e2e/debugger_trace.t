=== trace on prints each instruction before it runs, a getline on two lines; trace off and the trace option
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
BEGIN { getline; x = 1 }
--- file in.txt
a
--- file cmds.txt
trace on
run
trace off
trace maybe
option trace=0x10
option trace
option trace=yes
option trace
--- stdout re
Starting program: 
\[     1:0x[0-9a-f]+\] Op_rule             : \[in_rule = BEGIN\] \[source_file = prog\.awk\]
\[     1:0x[0-9a-f]+\] Op_K_getline        : \[into_var = false\]
 {40,50}\[target_beginfile = 0x[0-9a-f]+\] \[target_endfile = 0x[0-9a-f]+\]
(?:\[[^\n]*\n| {40,50}\[[^\n]*\n)*\[[ 0-9]{6}:0x[0-9a-f]+\] Op_store_var        : x = 1 \[MALLOC\|NUMCUR\|NUMBER\|NUMINT\]
(?:\[[^\n]*\n)*Program exited normally with exit value: 0
error: trace: invalid option - "maybe"
trace = 1
trace = 0

=== the new-file step is traced after an empty line, its third target indented to the operands
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{ n++ }
END { print n }
--- file in.txt
x
--- file cmds.txt
option trace=on
run
--- stdout re
Starting program: 

\[      :0x[0-9a-f]+\] Op_newfile          : \[target_jmp = 0x[0-9a-f]+\] \[target_endfile = 0x[0-9a-f]+\]
 {40,50}\[target_get_record = 0x[0-9a-f]+\]
(?:[^\n]*\n)*\[[ 0-9]{6}:0x[0-9a-f]+\] Op_push_lhs         : n \[do_reference = true\]
(?:[^\n]*\n)*1
(?:[^\n]*\n)*Program exited normally with exit value: 0

=== dump: the program from its first rule to the stop, then the functions by name; to a file; an unopenable file
--- args
-Dcmds.txt -f prog.awk
--- file prog.awk
function zed(p) { return p }
function alpha(a, b) { return a b }
BEGIN { print alpha(1, 2) zed(3) }
--- file cmds.txt
dump
dump d.txt
eval "while ((getline l < \"d.txt\") > 0) if (l ~ /Op_stop|# Function/) print l"
dump no/such/dir
--- stdout re

	# BEGIN

\[     3:0x[0-9a-f]+\] Op_rule             : \[in_rule = BEGIN\] \[source_file = prog\.awk\]
(?:\[[^\n]*\n)*?\[[ 0-9]{6}:0x[0-9a-f]+\] Op_func_call        : \[func_name = alpha\] \[arg_count = 2\]
(?:\[[^\n]*\n)*?\[[ 0-9]{6}:0x[0-9a-f]+\] Op_stop             : 
(?:\[[^\n]*\n)*
	# Function: alpha \(a, b\)

\[[ 0-9]{6}:0x[0-9a-f]+\] Op_func             : \[param_cnt = 2\] \[source_file = prog\.awk\]
\[[ 0-9]{6}:0x[0-9a-f]+\] Op_push             : a
(?:\[[^\n]*\n)*
	# Function: zed \(p\)

\[[ 0-9]{6}:0x[0-9a-f]+\] Op_func             : \[param_cnt = 1\] \[source_file = prog\.awk\]
(?:\[[^\n]*\n)*\[[ 0-9]{6}:0x[0-9a-f]+\] Op_stop             : 
	# Function: alpha \(a, b\)
	# Function: zed \(p\)
error: could not open `no/such/dir' for writing \(No such file or directory\)
