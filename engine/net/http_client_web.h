#pragma once
// The browser's HttpClient and the page's end. A page can be closed, reloaded or navigated away
// at any moment, and nothing may block while it goes: the requests it has started would be
// cancelled with it. Keep-alive fetches are not: the browser finishes them after the page is gone,
// as long as their bodies stay within its keep-alive budget (KEEP_ALIVE_BUDGET_BYTES in flight
// for the whole page).
//
// While the page is leaving (hidden, or being unloaded), every new request whose body fits the
// budget is sent keep-alive; one that does not is sent as an ordinary fetch. HttpClient::WaitIdle
// (the quit path) does not wait: it cancels the ordinary fetches still running, reports each as a
// transport failure (delivered by that call), so that the caller keeps what it sent for the next
// session, and is then true: only keep-alive fetches are left. They are not sent again, as a
// service may already have a request whose answer has not come back, and would count it twice.
// An answer that arrives while the page still lives is delivered by Poll() as usual.

#include <cstddef>

namespace engine
{

// The browser's limit on the bodies of the keep-alive requests a page has in flight.
inline constexpr std::size_t KEEP_ALIVE_BUDGET_BYTES = 64u * 1024u;

// Marks the page as leaving (true: hidden or unloading) or back (false). Main thread only.
void SetHttpPageLeaving(bool leaving);
bool HttpPageLeaving();

// Body bytes of the keep-alive requests in flight, and how many were sent since the page loaded.
std::size_t HttpKeepAliveBytesInFlight();
std::size_t HttpKeepAliveRequestsSent();

}  // namespace engine
