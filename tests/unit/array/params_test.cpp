/*
 * params_test.cpp: the parameter table after a function definition that
 * failed to parse: its parameters are still installed when the next
 * function's are removed, and stay that function's live cells.
 */
#include "helpers.h"

namespace {

Node *function_with(const char *param)
{
	char **names = static_cast<char **>(malloc(sizeof(char *)));
	names[0] = estrdup(param, strlen(param));
	Node *fn = getnode();
	memset(fn, 0, sizeof(*fn));
	fn->type = Node_func;
	fn->param_cnt = 1;
	fn->parms = make_params(names, 1);
	free(names);
	return fn;
}

void free_function(Node *fn)
{
	efree(fn->parms[0]->vname);
	freenode(fn->parms[0]);
	efree(fn->parms);
	freenode(fn);
}

TEST(Parameters, RemovalLeavesWhatAFailedDefinitionLeftAlive)
{
	Node *failed = function_with("a");
	Node *next = function_with("b");
	install_params(failed);	/* its definition ended in a syntax error: never removed */
	install_params(next);
	remove_params(next);
	EXPECT_EQ(lookup("b"), nullptr);
	EXPECT_EQ(lookup("a"), failed->parms[0]);
	/* a released cell would be among the next ones handed out */
	Node *fresh[8];
	for (Node *&n : fresh) {
		n = getnode();
		EXPECT_NE(n, failed->parms[0]);
	}
	for (Node *n : fresh)
		freenode(n);
	remove_params(failed);
	EXPECT_EQ(symbol_state.param_table->table_size, 0u);
	free_function(failed);
	free_function(next);
}

}
