/*
 * commands.h: every debugger command once, and every keyword that a
 * command takes as its argument. The CMD_ types, the handler declarations
 * (debug_int.h), the command table with its name lookup, argument parsing,
 * repetition and help (command.cpp) are all expansions of these lists:
 * adding a command is one row here plus its handler.
 */
#ifndef TESK_DEBUG_COMMANDS_H
#define TESK_DEBUG_COMMANDS_H

/*
 * A row: the type (CMD_ and this), the name, the abbreviation ("" when
 * none), the handler, how the argument words are read (LEX_WORDS; LEX_VALUES,
 * value mode; LEX_OPTION, "=" a token and numbers kept as words), the
 * grammar of the arguments (a parser of command.cpp), whether an empty
 * line on a terminal runs it again (REPEAT), and the help text.
 * The rows are sorted by name: the lookup by a unique prefix compares a
 * row with its neighbours.
 */
#define TESK_DEBUG_COMMANDS(X) \
	X(BACKTRACE, "backtrace", "bt", do_backtrace, LEX_WORDS, opt_signed_int, NO_REPEAT, \
	  N_("backtrace [N] - print trace of all or N innermost (outermost if N < 0) frames.")) \
	X(BREAK, "break", "b", do_breakpoint, LEX_WORDS, parse_break_place, NO_REPEAT, \
	  N_("break [[filename:]N|function] - set breakpoint at the specified location.")) \
	X(CLEAR, "clear", "", do_clear, LEX_WORDS, parse_plain_place, NO_REPEAT, \
	  N_("clear [[filename:]N|function] - delete breakpoints previously set.")) \
	X(COMMANDS, "commands", "", do_commands, LEX_WORDS, parse_commands, NO_REPEAT, \
	  N_("commands [num] - starts a list of commands to be executed at a breakpoint(watchpoint) hit.")) \
	X(CONDITION, "condition", "", do_condition, LEX_WORDS, parse_condition_command, NO_REPEAT, \
	  N_("condition num [expr] - set or clear breakpoint or watchpoint condition.")) \
	X(CONTINUE, "continue", "c", do_continue, LEX_WORDS, opt_int, REPEAT, \
	  N_("continue [COUNT] - continue program being debugged.")) \
	X(DELETE, "delete", "d", do_delete_breakpoint, LEX_WORDS, parse_list, NO_REPEAT, \
	  N_("delete [breakpoints] [range] - delete specified breakpoints.")) \
	X(DISABLE, "disable", "", do_disable_breakpoint, LEX_WORDS, parse_list, NO_REPEAT, \
	  N_("disable [breakpoints] [range] - disable specified breakpoints.")) \
	X(DISPLAY, "display", "", do_display, LEX_VALUES, opt_var, NO_REPEAT, \
	  N_("display [var] - print value of variable each time the program stops.")) \
	X(DOWN, "down", "", do_down, LEX_WORDS, opt_signed_int, NO_REPEAT, \
	  N_("down [N] - move N frames down the stack.")) \
	X(DUMP, "dump", "", do_dump_instructions, LEX_WORDS, opt_word, NO_REPEAT, \
	  N_("dump [filename] - dump instructions to file or stdout.")) \
	X(ENABLE, "enable", "e", do_enable_breakpoint, LEX_WORDS, parse_enable, NO_REPEAT, \
	  N_("enable [once|del] [breakpoints] [range] - enable specified breakpoints.")) \
	X(END, "end", "", do_commands, LEX_WORDS, parse_end, NO_REPEAT, \
	  N_("end - end a list of commands or awk statements.")) \
	X(EVAL, "eval", "", do_eval, LEX_VALUES, parse_eval, NO_REPEAT, \
	  N_("eval stmt|[p1, p2, ...] - evaluate awk statement(s).")) \
	X(FINISH, "finish", "", do_finish, LEX_WORDS, no_arguments, NO_REPEAT, \
	  N_("finish - execute until selected stack frame returns.")) \
	X(FRAME, "frame", "f", do_frame, LEX_WORDS, opt_frame_number, NO_REPEAT, \
	  N_("frame [N] - select and print stack frame number N.")) \
	X(HELP, "help", "h", do_help, LEX_WORDS, opt_word, NO_REPEAT, \
	  N_("help [command] - print list of commands or explanation of command.")) \
	X(IGNORE, "ignore", "", do_ignore_breakpoint, LEX_WORDS, parse_ignore, NO_REPEAT, \
	  N_("ignore N COUNT - set ignore-count of breakpoint number N to COUNT.")) \
	X(INFO, "info", "i", do_info, LEX_WORDS, parse_keyword, NO_REPEAT, \
	  N_("info topic - source|sources|variables|functions|break|frame|args|locals|display|watch.")) \
	X(LIST, "list", "l", do_list, LEX_WORDS, parse_list_place, REPEAT, \
	  N_("list [-|+|[filename:]lineno|function|range] - list specified line(s).")) \
	X(NEXT, "next", "n", do_next, LEX_WORDS, opt_int, REPEAT, \
	  N_("next [COUNT] - step program, proceeding through subroutine calls.")) \
	X(NEXTI, "nexti", "ni", do_nexti, LEX_WORDS, opt_int, REPEAT, \
	  N_("nexti [COUNT] - step one instruction, but proceed through subroutine calls.")) \
	X(OPTION, "option", "o", do_option, LEX_OPTION, parse_option, NO_REPEAT, \
	  N_("option [name[=value]] - set or display debugger option(s).")) \
	X(PRINT, "print", "p", do_print_var, LEX_VALUES, parse_print, NO_REPEAT, \
	  N_("print var [var] - print value of a variable or array.")) \
	X(PRINTF, "printf", "", do_print_f, LEX_VALUES, parse_printf, NO_REPEAT, \
	  N_("printf format, [arg], ... - formatted output.")) \
	X(QUIT, "quit", "q", do_quit, LEX_WORDS, no_arguments, NO_REPEAT, \
	  N_("quit - exit debugger.")) \
	X(RETURN, "return", "", do_return, LEX_VALUES, opt_value, NO_REPEAT, \
	  N_("return [value] - make selected stack frame return to its caller.")) \
	X(RUN, "run", "r", do_run, LEX_WORDS, no_arguments, NO_REPEAT, \
	  N_("run - start or restart executing program.")) \
	X(SET, "set", "", do_set_var, LEX_VALUES, parse_set, NO_REPEAT, \
	  N_("set var = value - assign value to a scalar variable.")) \
	X(SILENT, "silent", "", do_commands, LEX_WORDS, parse_silent, NO_REPEAT, \
	  N_("silent - suspends usual message when stopped at a breakpoint/watchpoint.")) \
	X(SOURCE, "source", "", do_source, LEX_WORDS, parse_source, NO_REPEAT, \
	  N_("source file - execute commands from file.")) \
	X(STEP, "step", "s", do_step, LEX_WORDS, opt_int, REPEAT, \
	  N_("step [COUNT] - step program until it reaches a different source line.")) \
	X(STEPI, "stepi", "si", do_stepi, LEX_WORDS, opt_int, REPEAT, \
	  N_("stepi [COUNT] - step one instruction exactly.")) \
	X(TBREAK, "tbreak", "t", do_tmp_breakpoint, LEX_WORDS, parse_break_place, NO_REPEAT, \
	  N_("tbreak [[filename:]N|function] - set a temporary breakpoint.")) \
	X(TRACE, "trace", "", do_trace_instruction, LEX_WORDS, parse_keyword, NO_REPEAT, \
	  N_("trace on|off - print instruction before executing.")) \
	X(UNDISPLAY, "undisplay", "", do_undisplay, LEX_WORDS, parse_list, NO_REPEAT, \
	  N_("undisplay [N] - remove variable(s) from automatic display list.")) \
	X(UNTIL, "until", "u", do_until, LEX_WORDS, parse_plain_place, NO_REPEAT, \
	  N_("until [[filename:]N|function] - execute until program reaches a different line or line N within current frame.")) \
	X(UNWATCH, "unwatch", "", do_unwatch, LEX_WORDS, parse_list, NO_REPEAT, \
	  N_("unwatch [N] - remove variable(s) from watch list.")) \
	X(UP, "up", "", do_up, LEX_WORDS, opt_signed_int, NO_REPEAT, \
	  N_("up [N] - move N frames up the stack.")) \
	X(WATCH, "watch", "w", do_watch, LEX_VALUES, parse_watch, NO_REPEAT, \
	  N_("watch var - set a watchpoint for a variable."))

/* A keyword argument: its value (A_ and this), its text and the command that takes it. */
#define TESK_DEBUG_KEYWORDS(X) \
	X(ARGS, "args", INFO) \
	X(BREAK, "break", INFO) \
	X(DEL, "del", ENABLE) \
	X(DISPLAY, "display", INFO) \
	X(FRAME, "frame", INFO) \
	X(FUNCTIONS, "functions", INFO) \
	X(LOCALS, "locals", INFO) \
	X(TRACE_OFF, "off", TRACE) \
	X(TRACE_ON, "on", TRACE) \
	X(ONCE, "once", ENABLE) \
	X(SOURCE, "source", INFO) \
	X(SOURCES, "sources", INFO) \
	X(VARIABLES, "variables", INFO) \
	X(WATCH, "watch", INFO)

#endif
