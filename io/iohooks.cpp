/*
 * iohooks.cpp: the lists of extension input parsers, output wrappers
 * and two-way processors, and the asking of them, in registration
 * order, whenever an input or output is opened.
 */
#include "io/io.h"

#include <cerrno>

/* Appends a hook record at the tail of its list. */
template <typename Hook>
static void append(Hook *hook, Hook **head, Hook **tail, const char *who)
{
	if (hook == nullptr)
		fatal(_("%s: received NULL pointer"), who);
	// The record itself becomes the list node, not a copy, so it must stay alive and unmoved while
	// the list is in use.
	hook->next = nullptr;
	if (*tail == nullptr)
		*head = hook;
	else
		(*tail)->next = hook;
	*tail = hook;
}

void register_input_parser(InputParser *ip)
{
	append(ip, &io_state.ip_head, &io_state.ip_tail, "register_input_parser");
}

void register_output_wrapper(OutputWrapper *wrapper)
{
	append(wrapper, &io_state.op_head, &io_state.op_tail, "register_output_wrapper");
}

void register_two_way_processor(TwoWayProcessor *processor)
{
	append(processor, &io_state.tw_head, &io_state.tw_tail, "register_two_way_processor");
}

/* The one hook whose can_take answers true for arg, or null. */
template <typename Hook, typename Arg>
static Hook *sole_taker(Hook *head, Arg arg, const char *conflict)
{
	Hook *taker = nullptr;
	// The scan goes on past the first taker to catch a second claim. If the first and third of
	// three hooks accept, the message names the third, then the first.
	for (Hook *h = head; h != nullptr; h = h->next) {
		if (!(*h->can_take)(arg))
			continue;
		if (taker != nullptr)
			fatal(conflict, h->name, taker->name);
		taker = h;
	}
	return taker;
}

// When the chosen parser fails to take control, valid keeps its earlier value, which
// open_input_file tests after iop_finish.
void find_input_parser(InputBuffer *iop)
{
	if (iop->get_record != nullptr)
		return;
	InputParser *ip = sole_taker(io_state.ip_head, static_cast<const InputBufferPublic *>(iop),
				     _("input parser `%s' conflicts with previously installed input parser `%s'"));
	if (ip == nullptr)
		return;
	if ((*ip->take_control)(iop))
		iop->valid = true;
	else
		warning(_("input parser `%s' failed to open `%s'"), ip->name, iop->name);
}

// open_output_file calls this even after a failed open, so fp may be null here.
bool find_output_wrapper(OutputBuffer *outbuf)
{
	if (outbuf->redirected)
		return false;
	OutputWrapper *wrapper = sole_taker(io_state.op_head, static_cast<const OutputBuffer *>(outbuf),
					    _("output wrapper `%s' conflicts with previously installed output wrapper `%s'"));
	if (wrapper == nullptr)
		return false;
	if ((*wrapper->take_control)(outbuf))
		return true;
	warning(_("output wrapper `%s' failed to open `%s'"), wrapper->name, outbuf->name);
	return false;
}

bool find_two_way_processor(const char *name, Redirection *rp)
{
	// An iop whose fd is -1 counts as not yet open.
	if ((rp->iop != nullptr && rp->iop->fd != -1) || rp->output.fp != nullptr)
		return false;
	TwoWayProcessor *tw = sole_taker(io_state.tw_head, name,
					 _("two-way processor `%s' conflicts with previously installed two-way processor `%s'"));
	if (tw == nullptr)
		return false;
	// Remembers who allocated the iop, so that a failure closes only one made here. Resetting it
	// to null matters: redirect takes a non-null iop as a sign that the record is open.
	bool made = rp->iop == nullptr;
	if (made)
		rp->iop = iop_alloc(-1, name, 0);
	if (!(*tw->take_control)(name, rp->iop, &rp->output)) {
		warning(_("two way processor `%s' failed to open `%s'"), tw->name, name);
		if (made) {
			iop_close(rp->iop);
			rp->iop = nullptr;
		}
		return false;
	}
	// Runs after take_control, so that it sees what the processor set in the iop.
	iop_finish(rp->iop);
	return true;
}
