/*
 * awkgram.y: the LR(1) grammar of AWK. Each action joins the instruction
 * lists of its right-hand side with the builders (builders.cpp), checks
 * the construct against its context, and hands every finished rule and
 * function to program.cpp and func.cpp. The lexer is lexer.cpp; the
 * stack limits and the "syntax error" and "memory exhausted" reports
 * are bison's own.
 */

%code requires {
#include "core/awk.h"
#include "core/instr.h"
/* The value is a plain pointer, so the stacks may grow by copying. */
#define YYSTYPE_IS_TRIVIAL 1
}

%code {
#include "parser/parse_int.h"

#include <cstring>

static bool lint_once(bool *warned)
{
	if (*warned || !do_lint())
		return false;
	*warned = true;
	return true;
}

/* The name of the kind of rule being parsed, for messages. */
static const char *rule_name()
{
	return ruletab[parse_state.rule];
}
}

%define api.value.type {Instruction *}
/* The dangling else, print's parenthesised list and the like; shifting resolves them. */
%expect 37

%token T_CALL_NAME 258 T_NAME 259 T_REGEXP 260 T_SOURCE_NAME 261 T_NUMBER 262 T_STRING 263
%token T_RELOP 264 T_OUT_REDIRECT 265 T_IN_PIPE 266 T_OP_ASSIGN 267 T_ASSIGN 268
%token T_MATCH_OP 269 T_CONCAT 270 T_SUBSCRIPT_END 271
%token T_BEGIN 272 T_END 273 T_IF 274 T_ELSE 275 T_RETURN 276 T_DELETE 277 T_SWITCH 278
%token T_CASE 279 T_DEFAULT 280 T_WHILE 281 T_DO 282 T_FOR 283 T_BREAK 284 T_CONTINUE 285
%token T_PRINT 286 T_PRINTF 287 T_NEXT 288 T_EXIT 289 T_FUNCTION 290 T_BEGINFILE 291
%token T_ENDFILE 292 T_GETLINE 293 T_NEXTFILE 294 T_IN 295
%token T_AND 296 T_OR 297 T_INCREMENT 298 T_DECREMENT 299 T_BUILTIN 300 T_LENGTH 301
%token T_END_OF_INPUT 302 T_INCLUDE 303 T_EVAL 304 T_LOAD 305 T_NEWLINE 306
%token T_SLASH_EQUAL 307 T_UNARY 308

%right T_ASSIGN T_OP_ASSIGN T_SLASH_EQUAL
%right '?' ':'
%left T_OR
%left T_AND
%left T_IN
%left T_MATCH_OP
%nonassoc T_RELOP '<' '>'
%left T_CONCAT
%left '+' '-'
%left '*' '/' '%'
%right '!' T_UNARY
%right '^'
%left T_INCREMENT T_DECREMENT
%left '$'
%left '(' ')'

%%

program
	: %empty
	| program item		{ parse_state.rule = RULE_NONE; yyerrok; }
	| program nls
	| program T_END_OF_INPUT
	  {
		next_sourcefile();
		if (parse_state.sourcefile == symbol_state.srcfiles)
			process_deferred();
	  }
	| program error		{ parse_state.rule = RULE_NONE; }
	;

item
	: pattern action	{ append_rule($1, $2); }
	| pattern stmt_end
	  {
		if (parse_state.rule != RULE_MAIN) {
			msg(_("%s blocks must have an action part"), rule_name());
			parse_state.errcount++;
		} else if ($1 == nullptr) {
			msg(_("each rule must have a pattern or an action part"));
			parse_state.errcount++;
		} else {
			append_rule($1, nullptr);
		}
	  }
	| func_head action
	  {
		mk_function($1, $2);
		parse_state.func_name_defined = nullptr;
		yyerrok;
	  }
	| '@' T_INCLUDE include_name stmt_end	{ lexer.want_source = false; yyerrok; }
	| '@' T_LOAD load_name stmt_end		{ lexer.want_source = false; yyerrok; }
	;

include_name
	: T_SOURCE_NAME
	  {
		int ret = include_source($1);
		efree($1->lextok);
		$1->lextok = nullptr;
		bcfree($1);
		if (ret < 0)
			YYABORT;
		$$ = nullptr;
	  }
	| T_SOURCE_NAME error	{ $$ = nullptr; }
	| error			{ $$ = nullptr; }
	;

load_name
	: T_SOURCE_NAME
	  {
		int ret = load_library($1);
		efree($1->lextok);
		$1->lextok = nullptr;
		bcfree($1);
		if (ret < 0)
			YYABORT;
		$$ = nullptr;
	  }
	| T_SOURCE_NAME error	{ $$ = nullptr; }
	| error			{ $$ = nullptr; }
	;

pattern
	: %empty		{ parse_state.rule = RULE_MAIN; $$ = nullptr; }
	| exp			{ parse_state.rule = RULE_MAIN; $$ = $1; }
	| exp comma exp		{ $$ = mk_range($1, nullptr, $3); parse_state.rule = RULE_MAIN; }
	| T_BEGIN
	  {
		if (do_lint_old() && ++parse_state.warned.begin_rules == 2)
			warning_ln($1->source_line, _("old awk does not support multiple `BEGIN' or `END' rules"));
		$1->in_rule = parse_state.rule = RULE_BEGIN;
		rule_source_file($1) = const_cast<char *>(core_state.source);
		$$ = $1;
	  }
	| T_END
	  {
		if (do_lint_old() && ++parse_state.warned.end_rules == 2)
			warning_ln($1->source_line, _("old awk does not support multiple `BEGIN' or `END' rules"));
		$1->in_rule = parse_state.rule = RULE_END;
		rule_source_file($1) = const_cast<char *>(core_state.source);
		$$ = $1;
	  }
	| T_BEGINFILE
	  {
		$1->in_rule = parse_state.rule = RULE_BEGINFILE;
		rule_source_file($1) = const_cast<char *>(core_state.source);
		$$ = $1;
	  }
	| T_ENDFILE
	  {
		$1->in_rule = parse_state.rule = RULE_ENDFILE;
		rule_source_file($1) = const_cast<char *>(core_state.source);
		$$ = $1;
	  }
	;

/* The lexer's firstline is taken at once: the next rule's "{" may be read before this rule is closed. */
action
	: l_brace { parse_state.action_first_line = lexer.firstline; $$ = nullptr; } stmts r_brace opt_semi opt_nls
	  { $$ = $3 != nullptr ? $3 : list_create(instruction(Op_no_op, 0)); }
	;

func_name
	: T_NAME		{ $$ = $1; }
	| T_CALL_NAME		{ $$ = $1; }
	| builtin_word
	  {
		yyerror(_("`%s' is a built-in function, it cannot be redefined"), tokentab[$1->operand1].name);
		YYABORT;
	  }
	| '@' T_EVAL		{ $$ = $2; }
	;

builtin_word
	: T_BUILTIN
	| T_LENGTH
	;

func_head
	: T_FUNCTION func_name '(' opt_params r_paren opt_nls
	  {
		rule_source_file($1) = const_cast<char *>(core_state.source);
		char *name = $2->lextok;
		$2->lextok = nullptr;
		bcfree($2);
		if (install_function(name, $1, $4) < 0) {
			efree(name);
			YYABORT;
		}
		parse_state.func_name_defined = $1->func_node->vname;
		$$ = $1;
	  }
	;

regexp
	: slash { lexer.want_regexp = true; } T_REGEXP
	  {
		char *re = $3->lextok;
		$3->lextok = nullptr;
		size_t len = strlen(re);
		if (do_lint()) {
			if (len == 0)
				lintwarn_ln($3->source_line, _("regexp constant `//' looks like a C++ comment, but is not"));
			else if (re[0] == '*' && re[len - 1] == '*')
				lintwarn_ln($3->source_line, _("regexp constant `/%s/' looks like a C comment, but is not"), re);
		}
		Node *exp = make_str_node(re, len, 0);
		efree(re);
		Node *n = make_regnode(Node_regex, exp);
		if (n == nullptr) {
			unref(exp);
			YYABORT;
		}
		$3->opcode = Op_match_rec;
		$3->memory = n;
		$$ = $3;
	  }
	;

slash
	: '/'			{ bcfree($1); $$ = nullptr; }
	| T_SLASH_EQUAL		{ $$ = nullptr; }
	;

stmts
	: %empty		{ $$ = nullptr; }
	| stmts stmt		{ $$ = append_stmt($1, $2); yyerrok; }
	| stmts error		{ $$ = nullptr; }
	;

stmt_end
	: nls
	| semi opt_nls
	;

stmt
	: semi opt_nls		{ $$ = nullptr; }
	| l_brace stmts r_brace	{ $$ = $2; }
	| if_stmt
	  {
		$$ = $1;
		if (do_pretty_print())
			list_prepend($$, mk_exec_count($$->next->source_line));
	  }
	| T_SWITCH '(' exp r_paren opt_nls l_brace cases opt_nls r_brace
	  {
		$$ = mk_switch($1, $3, $7);
		lexer.break_allowed--;
	  }
	| T_WHILE '(' exp r_paren opt_nls stmt
	  {
		$$ = mk_while_loop($1, $3, $6);
		lexer.break_allowed--;
		lexer.continue_allowed--;
	  }
	| T_DO opt_nls stmt T_WHILE '(' exp r_paren opt_nls
	  {
		$$ = mk_do_loop($1, $3, $4, $6);
		/* both keywords raised the counters */
		lexer.break_allowed -= 2;
		lexer.continue_allowed -= 2;
	  }
	| T_FOR '(' T_NAME T_IN simple_variable r_paren opt_nls stmt
	  {
		$$ = mk_arrayfor($1, $3, $4, $5, $8);
		lexer.break_allowed--;
		lexer.continue_allowed--;
	  }
	| T_FOR '(' opt_simple semi opt_nls exp semi opt_nls opt_simple r_paren opt_nls stmt
	  {
		$$ = mk_for_loop($1, $3, $6, $9, $12);
		lexer.break_allowed--;
		lexer.continue_allowed--;
	  }
	| T_FOR '(' opt_simple semi opt_nls semi opt_nls opt_simple r_paren opt_nls stmt
	  {
		$$ = mk_for_loop($1, $3, nullptr, $8, $11);
		lexer.break_allowed--;
		lexer.continue_allowed--;
	  }
	| plain_stmt
	  {
		$$ = $1;
		if (do_pretty_print())
			list_prepend($$, mk_exec_count($$->next->source_line));
	  }
	;

plain_stmt
	: T_BREAK stmt_end
	  {
		if (lexer.break_allowed == 0)
			error_ln($1->source_line, _("`break' is not allowed outside a loop or switch"));
		$1->target_jmp = nullptr;
		$$ = list_create($1);
	  }
	| T_CONTINUE stmt_end
	  {
		if (lexer.continue_allowed == 0)
			error_ln($1->source_line, _("`continue' is not allowed outside a loop"));
		$1->target_jmp = nullptr;
		$$ = list_create($1);
	  }
	| T_NEXT stmt_end
	  {
		if (parse_state.rule != RULE_NONE && parse_state.rule != RULE_MAIN)
			error_ln($1->source_line, _("`next' used in %s action"), rule_name());
		$1->target_jmp = parse_state.ip_rec;
		$$ = list_create($1);
	  }
	| T_NEXTFILE stmt_end
	  {
		if (parse_state.rule == RULE_BEGIN || parse_state.rule == RULE_END || parse_state.rule == RULE_ENDFILE)
			error_ln($1->source_line, _("`nextfile' used in %s action"), rule_name());
		$1->target_newfile = parse_state.ip_newfile;
		$1->target_endfile = parse_state.ip_endfile;
		$$ = list_create($1);
	  }
	| T_EXIT opt_exp stmt_end
	  {
		Instruction *ex = bcalloc(Op_K_exit, opcode_slots(Op_K_exit), $1->source_line);
		bcfree($1);
		exit_expr_count(ex) = $2 != nullptr;
		ex->target_end = parse_state.ip_end;
		ex->target_atexit = parse_state.ip_atexit;
		$$ = mk_exit_return(ex, $2);
	  }
	| T_RETURN
	  {
		if (parse_state.func_name_defined == nullptr)
			yyerror(_("`return' used outside function context"));
	  }
	  opt_exp stmt_end	{ $$ = mk_exit_return($1, $3); }
	| simple stmt_end	{ $$ = $1; }
	;

simple
	: print_word { lexer.in_print = true; lexer.in_parens = 0; } print_args opt_redirect
	  { $$ = mk_print($1, $3, $4); }
	| T_DELETE T_NAME { parse_state.sub_counter = 0; } delete_subs
	  { $$ = mk_delete($1, $2, $4); }
	| T_DELETE '(' T_NAME ')'
	  {
		if (lint_once(&parse_state.warned.delete_array))
			lintwarn_ln($1->source_line, _("`delete(array)' is a non-portable tawk extension"));
		if (do_traditional())
			error_ln($1->source_line, _("`delete(array)' is a non-portable tawk extension"));
		$$ = mk_delete($1, $3, nullptr);
	  }
	| exp			{ $$ = optimize_assignment($1); }
	;

opt_simple
	: %empty		{ $$ = nullptr; }
	| simple		{ $$ = $1; }
	;

cases
	: %empty		{ $$ = nullptr; }
	| cases case		{ $$ = merge_cases($1, $2); }
	| cases error		{ $$ = $1; }
	;

case
	: T_CASE case_value colon opt_nls stmts	{ $$ = mk_case($1, $2, $5); }
	| T_DEFAULT colon opt_nls stmts		{ $$ = mk_default($1, $4); }
	;

case_value
	: T_NUMBER		{ $$ = $1; }
	| '-' T_NUMBER %prec T_UNARY
	  {
		force_number($2->memory);
		negate_num($2->memory);
		bcfree($1);
		$$ = $2;
	  }
	| '+' T_NUMBER %prec T_UNARY	{ bcfree($1); $$ = $2; }
	| T_STRING		{ $$ = $1; }
	| regexp		{ $1->opcode = Op_push_re; $$ = $1; }
	;

print_word
	: T_PRINT
	| T_PRINTF
	;

print_args
	: opt_exp_list		{ $$ = $1; }
	| '(' exp_list r_paren	{ $$ = $2; }
	;

opt_redirect
	: %empty
	  {
		lexer.in_print = false;
		lexer.in_parens = 0;
		$$ = nullptr;
	  }
	| T_OUT_REDIRECT { lexer.in_print = false; lexer.in_parens = 0; } concat_exp
	  {
		if ($1->redir_type == REDIR_TWO_WAY && $3->lasti->opcode == Op_K_getline_redir
		    && $3->lasti->redir_type == REDIR_TWO_WAY)
			yyerror(_("multistage two-way pipelines don't work"));
		$$ = list_prepend($3, $1);
	  }
	;

if_stmt
	: T_IF '(' exp r_paren opt_nls stmt
	  { $$ = mk_condition($3, $1, $6, nullptr, nullptr); }
	| T_IF '(' exp r_paren opt_nls stmt T_ELSE opt_nls stmt
	  { $$ = mk_condition($3, $1, $6, $7, $9); }
	;

nls
	: T_NEWLINE
	| nls T_NEWLINE
	;

opt_nls
	: %empty
	| nls
	;

input_redir
	: %empty		{ $$ = nullptr; }
	| '<' simple_exp	{ bcfree($1); $$ = $2; }
	;

opt_params
	: %empty		{ $$ = nullptr; }
	| params		{ $$ = $1; }
	;

params
	: T_NAME		{ $1->param_pos = 0; $$ = list_create($1); }
	| params comma T_NAME
	  {
		if ($1 != nullptr && $3 != nullptr) {
			$3->param_pos = $1->lasti->param_pos + 1;
			$$ = list_append($1, $3);
			yyerrok;
		} else {
			$$ = nullptr;
		}
	  }
	| error			{ $$ = nullptr; }
	| params error		{ $$ = $1; }
	| params comma error	{ $$ = $1; }
	;

opt_exp
	: %empty		{ $$ = nullptr; }
	| exp			{ $$ = $1; }
	;

opt_exp_list
	: %empty		{ $$ = nullptr; }
	| exp_list		{ $$ = $1; }
	;

exp_list
	: exp			{ $$ = mk_expression_list(nullptr, $1); }
	| exp_list comma exp	{ $$ = mk_expression_list($1, $3); yyerrok; }
	| error			{ $$ = nullptr; }
	| exp_list error	{ $$ = $1; }
	| exp_list error exp	{ $$ = mk_expression_list($1, $3); }
	| exp_list comma error	{ $$ = $1; }
	;

exp
	: variable assign_op exp %prec T_ASSIGN
	  {
		if (do_lint() && $3->lasti->opcode == Op_match_rec)
			lintwarn_ln($2->source_line, _("regular expression on right of assignment"));
		$$ = mk_assignment($1, $3, $2);
	  }
	| exp T_AND exp		{ $$ = mk_boolean($1, $3, $2); }
	| exp T_OR exp		{ $$ = mk_boolean($1, $3, $2); }
	| exp T_MATCH_OP exp	{ $$ = mk_match($1, $2, $3); }
	| exp T_IN simple_variable
	  {
		if (do_lint_old())
			warning_ln($2->source_line, _("old awk does not support the keyword `in' except after `for'"));
		$$ = mk_in_array($1, $2, $3, 1);
	  }
	| exp compare_op exp %prec T_RELOP
	  {
		if (do_lint() && $3->lasti->opcode == Op_match_rec)
			lintwarn_ln($2->source_line, _("regular expression on right of comparison"));
		$$ = list_append(list_merge($1, $3), $2);
	  }
	| exp '?' exp ':' exp	{ $$ = mk_condition($1, $2, $3, $4, $5); }
	| concat_exp		{ $$ = $1; }
	;

assign_op
	: T_ASSIGN		{ $$ = $1; }
	| T_OP_ASSIGN		{ $$ = $1; }
	| T_SLASH_EQUAL T_ASSIGN	{ $2->opcode = Op_assign_quotient; $$ = $2; }
	;

less_or_relop
	: T_RELOP
	| '<'
	;

compare_op
	: less_or_relop
	| '>'
	;

concat_exp
	: simple_exp		{ $$ = $1; }
	| pipe_getline		{ $$ = $1; }
	| concat_exp simple_exp %prec T_CONCAT	{ $$ = mk_concat($1, $2); }
	;

simple_exp
	: primary		{ $$ = $1; }
	| simple_exp '^' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| simple_exp '*' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| simple_exp '/' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| simple_exp '%' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| simple_exp '+' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| simple_exp '-' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| T_GETLINE opt_variable input_redir
	  {
		if ($3 == nullptr && (parse_state.rule == RULE_BEGINFILE || parse_state.rule == RULE_ENDFILE)) {
			if ($2 == nullptr)
				error_ln($1->source_line, _("`getline' invalid inside `%s' rule"), rule_name());
			else
				error_ln($1->source_line, _("`getline var' invalid inside `%s' rule"), rule_name());
		}
		if (do_lint() && parse_state.rule == RULE_END && $3 == nullptr)
			lintwarn_ln($1->source_line, _("non-redirected `getline' undefined inside END action"));
		$$ = mk_getline($1, $2, $3, REDIR_INPUT);
	  }
	| variable T_INCREMENT	{ $$ = mk_incdec($1, $2, true, true); }
	| variable T_DECREMENT	{ $$ = mk_incdec($1, $2, true, false); }
	| '(' exp_list r_paren T_IN simple_variable
	  {
		if (do_lint_old()) {
			warning_ln($4->source_line, _("old awk does not support the keyword `in' except after `for'"));
			warning_ln($4->source_line, _("old awk does not support multidimensional arrays"));
		}
		if ($2 == nullptr) {
			parse_state.errcount++;
			$$ = mk_push_null($4->source_line);
		} else {
			Instruction *t = $2;
			int count = count_expressions(&t, false);
			$$ = mk_in_array(t, $4, $5, count);
		}
	  }
	;

pipe_getline
	: concat_exp T_IN_PIPE T_GETLINE opt_variable
	  {
		$$ = mk_getline($3, $4, $1, (int) $2->redir_type);
		bcfree($2);
	  }
	| pipe_getline '^' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| pipe_getline '*' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| pipe_getline '/' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| pipe_getline '%' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| pipe_getline '+' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	| pipe_getline '-' simple_exp	{ $$ = mk_binary($1, $3, $2); }
	;

primary
	: regexp		{ $$ = list_create($1); }
	| '!' simple_exp
	  {
		add_lint($2, LINT_assign_in_cond);
		$1->opcode = Op_not;
		$$ = list_append($2, $1);
	  }
	| '(' exp r_paren	{ $$ = $2; }
	| T_BUILTIN '(' opt_exp_list r_paren
	  {
		$$ = snode($3, $1);
		if ($$ == nullptr)
			YYABORT;
	  }
	| T_LENGTH '(' opt_exp_list r_paren
	  {
		$$ = snode($3, $1);
		if ($$ == nullptr)
			YYABORT;
	  }
	| T_LENGTH
	  {
		if (lint_once(&parse_state.warned.length_call))
			lintwarn_ln($1->source_line, _("call of `length' without parentheses is not portable"));
		$$ = snode(nullptr, $1);
		if ($$ == nullptr)
			YYABORT;
	  }
	| call			{ $$ = $1; }
	| variable		{ $$ = $1; }
	| T_INCREMENT variable	{ $$ = mk_incdec($2, $1, false, true); }
	| T_DECREMENT variable	{ $$ = mk_incdec($2, $1, false, false); }
	| T_NUMBER		{ $$ = list_create($1); }
	| T_STRING		{ $$ = list_create($1); }
	| '-' simple_exp %prec T_UNARY	{ $$ = mk_unary_minus($2, $1); }
	| '+' simple_exp %prec T_UNARY
	  {
		$1->opcode = Op_plus_i;
		$1->memory = make_number(0.0);
		$$ = list_append($2, $1);
	  }
	;

call
	: direct_call
	  {
		func_use($1->lasti->func_name, USE_CALL);
		$$ = $1;
	  }
	| '@' direct_call	{ $$ = mk_indirect_call($1, $2); }
	;

direct_call
	: T_CALL_NAME '(' opt_exp_list r_paren	{ $$ = mk_call($1, $3); }
	;

opt_variable
	: %empty		{ $$ = nullptr; }
	| variable		{ $$ = $1; }
	;

delete_subs
	: %empty		{ $$ = nullptr; }
	| delete_sub_list T_SUBSCRIPT_END	{ $$ = $1; }
	;

delete_sub_list
	: delete_sub		{ $$ = $1; }
	| delete_sub_list delete_sub	{ $$ = list_merge($1, $2); }
	;

delete_sub
	: subscript		{ $$ = mk_delete_subscript($1); }
	;

subscript
	: '[' exp_list ']'	{ $$ = mk_subscript($1, $2, $3); }
	;

sub_list
	: subscript		{ $$ = $1; }
	| sub_list subscript	{ $$ = list_merge($1, $2); }
	;

subscripts
	: sub_list T_SUBSCRIPT_END	{ $$ = $1; }
	;

simple_variable
	: T_NAME
	  {
		$1->opcode = Op_push;
		$1->memory = variable($1->source_line, $1->lextok, Node_var_new);
		$$ = list_create($1);
	  }
	| T_NAME subscripts
	  {
		$1->memory = variable($1->source_line, $1->lextok, Node_var_new);
		$$ = mk_subscripts($1, $2);
	  }
	;

variable
	: simple_variable	{ $$ = $1->next == $1->lasti ? mk_var_update($1) : $1; }
	| '$' primary opt_incdec
	  {
		$$ = mk_field($2, $1);
		if ($3 != nullptr)
			$$ = mk_field_incdec($$, $3);
	  }
	;

opt_incdec
	: T_INCREMENT		{ $1->opcode = Op_postincrement; $$ = $1; }
	| T_DECREMENT		{ $1->opcode = Op_postdecrement; $$ = $1; }
	| %empty		{ $$ = nullptr; }
	;

l_brace
	: '{' opt_nls
	;

r_brace
	: '}' opt_nls		{ yyerrok; }
	;

r_paren
	: ')'			{ yyerrok; }
	;

opt_semi
	: %empty
	| ';'
	;

semi
	: ';'			{ yyerrok; }
	;

colon
	: ':'			{ bcfree($1); $$ = nullptr; yyerrok; }
	;

comma
	: ',' opt_nls		{ yyerrok; }
	;

%%
