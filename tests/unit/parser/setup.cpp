/*
 * setup.cpp: brings up what the parser tests run on, once, in the order
 * start-up uses, and the compile helper: program text in, listing out.
 */
#include "tests/unit/parser/helpers.h"
#include "tests/unit/support/runtime.h"

#include <clocale>
#include <cstring>

static void test_startup()
{
	start_test_runtime();
}

/* Drops the sources and user functions of the previous compilation. */
void forget_program()
{
	free_source_entries(symbol_state.srcfiles);
	Node **funcs = function_list(false);
	for (Node **f = funcs; *f != nullptr; f++)
		if ((*f)->type == Node_func)
			destroy_symbol(*f);
	efree(funcs);
}

Compiled compile(const std::string &text, uint32_t flags)
{
	return compile_sources({{SOURCE_CMDLINE, text}}, flags);
}

// Clears what the last compilation left before the new sources are added, then parses and lists
// under the given flags. The caller's modes come back on return, whatever the parse status.
Compiled compile_sources(const std::vector<std::pair<int, std::string>> &sources, uint32_t flags)
{
	test_startup();
	forget_program();
	reset_parser();
	RunModes saved_modes = run_modes;
	run_modes.do_flags = flags;
	for (const auto &s : sources)
		add_srcfile(s.first, const_cast<char *>(s.second.c_str()), symbol_state.srcfiles, nullptr, nullptr);

	Compiled result;
	testing::internal::CaptureStderr();
	Instruction *code = nullptr;
	result.status = parse_program(&code);
	result.diagnostics = testing::internal::GetCapturedStderr();

	char *buf = nullptr;
	size_t len = 0;
	// buf and len are only sure to be set once the stream is closed, hence fclose before the copy;
	// the buffer is then ours to free.
	FILE *fp = open_memstream(&buf, &len);
	print_code_listing(fp, code);
	fclose(fp);
	result.listing.assign(buf, len);
	free(buf);
	run_modes = saved_modes;
	return result;
}

std::string begin_code(const std::string &body, uint32_t flags)
{
	Compiled c = compile("BEGIN { " + body + " }", flags);
	EXPECT_EQ(c.status, 0) << c.diagnostics;
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < c.listing.size()) {
		size_t end = c.listing.find('\n', start);
		lines.push_back(c.listing.substr(start, end + 1 - start));
		start = end + 1;
	}
	std::string code;
	for (size_t i = 1; i + 1 < lines.size(); i++) {
		if (lines[i + 1].find(" Op_atexit") != std::string::npos)
			break;
		code += lines[i];
	}
	return code;
}
