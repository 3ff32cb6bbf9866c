// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"

#include <poll.h>

#include <utility>

#include "endpoint/Lines.h"
#include "endpoint/MessageHandling.h"
#include "platform/ClockPrecision.h"
#include "time/NTPClock.h"

static_assert(kReceiveBufferLength >= kMaxNtsAnswerLength, "an answer to an NTS request is read whole");

namespace {

/// The next message number; wraps round after 2^31 messages instead of overflowing.
int After(int number) { return static_cast<int>(static_cast<unsigned>(number) + 1U); }

}  // namespace

Engine::Engine(CAsyncSocket& socket, CAsyncSocket& socket6, const EndpointOptions& options, ResolverPool& pool,
               ResolverPool::Share& runNames, OwnAddress& own, ReportQueue& queue)
    : m_socket(socket),
      m_socket6(socket6),
      m_options(options),
      m_fine(options.fine),
      m_precision(MeasureClockPrecision()),
      m_own(own),
      m_queue(queue),
      m_requests(socket, socket6, *options.clock, *options.resolver, runNames, m_failures, m_fine, m_precision),
      m_nts(m_requests, *options.resolver, pool),
      m_nextNumber(options.firstMessageNumber) {
    m_handled.reserve(kReceiveBatch);
}

void Engine::PostQuery(std::string server, int index) {
    Post(Order{Order::Kind::Query, std::move(server), index, nullptr});
}

void Engine::PostBeginRun(std::shared_ptr<const RunBook> book) {
    Post(Order{Order::Kind::BeginRun, {}, -1, std::move(book)});
}

void Engine::PostStopRun() { Post(Order{Order::Kind::StopRun, {}, -1, nullptr}); }

void Engine::PostNts(NtsSettings settings) { Post(Order{Order::Kind::Nts, {}, -1, nullptr, std::move(settings)}); }

void Engine::Post(Order order) {
    {
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        m_orders.push_back(std::move(order));
    }
    m_ordersWake.Signal();
}

void Engine::Stop() {
    m_stopped.store(true);
    m_ordersWake.Signal();
}

bool Engine::RunOnce(int timeoutMs) {
    if (m_stopped.load()) return false;
    enum { kSocket, kSocket6, kOrders, kNames, kPatience, kNtsExchanges, kNtsNames, kCount };
    pollfd fds[kCount] = {
        {m_socket.m_hSocket, POLLIN, 0},
        {m_socket6.m_hSocket, POLLIN, 0},
        {m_ordersWake.Fd(), POLLIN, 0},
        {m_requests.NamesFd(), POLLIN, 0},
        {m_requests.PatienceFd(), POLLIN, 0},
        {m_nts.ExchangesFd(), POLLIN, 0},
        {m_nts.NamesFd(), POLLIN, 0},
    };
    // A count of what was left out must reach the report even when nothing more arrives.
    const bool leftOut = m_leftOut.datagrams > 0;
    const int wait = leftOut && (timeoutMs < 0 || timeoutMs > kLeftOutRetryMs) ? kLeftOutRetryMs : timeoutMs;
    if (poll(fds, kCount, wait) > 0) {
        if (fds[kOrders].revents != 0) CarryOutOrders();
        if (fds[kNames].revents != 0) m_requests.OnNamesResolved();
        if (fds[kPatience].revents != 0) m_requests.OnPatienceOver();
        if (fds[kNtsExchanges].revents != 0) ShowExchanges();
        if (fds[kNtsNames].revents != 0) m_nts.OnNamesResolved();
        ShowFailures();
        if (fds[kSocket].revents != 0) Receive(m_socket);
        if (fds[kSocket6].revents != 0) Receive(m_socket6);
    }
    if (m_leftOut.datagrams > 0 && HandOnLeftOut()) m_queue.Wake();
    return !m_stopped.load();
}

void Engine::CarryOutOrders() {
    m_ordersWake.Drain();
    {
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        m_carrying.swap(m_orders);
    }
    for (const Order& order : m_carrying) {
        switch (order.kind) {
            case Order::Kind::Query:
                if (m_nts.On())
                    m_nts.Query(order.server, order.index);
                else
                    m_requests.Query(order.server, order.index);
                break;
            case Order::Kind::BeginRun:
                m_requests.BeginRun(order.book);
                m_nts.Begin();
                break;
            case Order::Kind::StopRun:
                m_requests.StopRun();
                m_nts.Stop();
                break;
            case Order::Kind::Nts:
                m_nts.Configure(order.nts);
                break;
        }
    }
    m_carrying.clear();
    ShowFailures();
}

void Engine::ShowExchanges() {
    const auto reports = m_nts.OnExchanged(ClockNow());
    for (const auto& report : reports) {
        EngineEvent event;
        event.kind = EngineEvent::Kind::NtsExchange;
        event.ntsExchange = report;
        HandOn(event);
    }
    if (!reports.empty()) m_queue.Wake();
}

void Engine::ShowFailures() {
    std::vector<RequestSender::Failure> failures = m_requests.TakeFailures();
    for (RequestSender::Failure& failure : m_nts.TakeFailures()) failures.push_back(failure);
    for (const RequestSender::Failure& failure : failures) {
        EngineEvent event;
        event.kind = failure.error == 0 ? EngineEvent::Kind::NoAddress : EngineEvent::Kind::NotSent;
        event.match.run = m_requests.Sent().Run();
        event.match.server = failure.index;
        if (failure.index >= 0) event.book = m_requests.Book();
        event.from = failure.to;
        event.error = failure.error;
        HandOn(event);
    }
    if (!failures.empty()) m_queue.Wake();
}

void Engine::Receive(CAsyncSocket& socket) {
    // Without a kernel stamp the receive time is the clock before the read, as close to
    // the arrival as the program can see it.
    const timespec readAt = ClockNow();
    const auto readAtMonotonic = std::chrono::steady_clock::now();
    if (!m_batch.Receive(socket.m_hSocket)) return;
    Handle(socket, m_batch.Datagrams(), readAt, readAtMonotonic);
}

void Engine::Take(const std::vector<ReceivedDatagram>& datagrams) {
    Handle(m_socket, datagrams, ClockNow(), std::chrono::steady_clock::now());
}

void Engine::Handle(CAsyncSocket& socket, const std::vector<ReceivedDatagram>& datagrams, const timespec& readAt,
                    std::chrono::steady_clock::time_point readAtMonotonic) {
    if (!m_own.Known()) m_own.Refresh();
    // One batch is stamped one way, whenever the setting changes.
    const bool fine = m_fine.load();
    m_handled.clear();
    SentRequests& sent = m_requests.Sent();
    for (const ReceivedDatagram& d : datagrams) {
        const Decision decision = Decide(d.data, d.length, d.from, m_own.IsOwn(d.from), sent);
        if (decision.action == Decision::Action::Drop) continue;
        EngineEvent& event = m_handled.emplace_back();
        event.from = d.from;
        event.length = d.length;
        event.arrival = d.stamped ? d.arrival : readAt;
        if (decision.action == Decision::Action::NotNTP) {
            event.kind = EngineEvent::Kind::NotNTP;
            continue;
        }
        event.kind = EngineEvent::Kind::Message;
        event.header = ReadPacket(d.data);
        event.fine = fine;
        event.t4 = NTPTimeFromTimespec(event.arrival, fine);
        event.namesBy = readAtMonotonic + m_options.nameWait;
        RequestMatch match = decision.match;
        if (const NtsRequestState* state = sent.NtsOf(match)) {
            event.ntsAnswer = m_nts.Accept(d.data, static_cast<std::size_t>(d.length), *state, match.server);
            // An answer that does not hold is no answer; the request still waits for one.
            if (!event.ntsAnswer->record.authenticated) match = RequestMatch{};
        }
        // A request is answered once: a second copy of its answer answers nothing.
        event.match = match;
        if (match.Answers()) {
            // Counted here, so an answer the report leaves out under a flood still counts.
            event.book = m_requests.Book();
            if (event.book) event.book->CountAnswer(match.server);
            sent.Answered(match);
        }
        // The transmit time is filled in when the batch leaves; the reply leaves from the
        // address the request was sent to, as its sender expects.
        if (decision.action == Decision::Action::Reply)
            m_replies.Add(BuildReply(EncodeReading(event.arrival, fine), NTPTimestamp{}, event.header,
                                     decision.replyMode, fine ? m_precision : kMillisecondPrecision)
                              .data(),
                          d.from, d.destination);
    }
    // Answer first: the replies leave before anything is handed on.
    if (!m_replies.Empty()) SendReplies(socket, fine);
    for (EngineEvent& event : m_handled) HandOn(event);
    if (!m_handled.empty()) m_queue.Wake();
}

void Engine::SendReplies(CAsyncSocket& socket, bool fine) {
    // The clock read just before sending.
    const NTPTimestamp transmit = EncodeReading(ClockNow(), fine);
    m_replies.Overwrite(offsetof(NTPPacket, transmit), &transmit, sizeof transmit);
    bool failed = false;
    m_replies.Send(*m_options.socketCalls, socket.m_hSocket, [this, &socket, &failed] {
        failed = true;
        m_failures.Failed("cannot send a reply", socket.m_hSocket != INVALID_SOCKET);
    });
    if (!failed) m_failures.Succeeded();
}

bool Engine::HandOnLeftOut() {
    EngineEvent note;
    note.kind = EngineEvent::Kind::LeftOut;
    note.datagrams = m_leftOut.datagrams;
    note.messages = m_leftOut.messages;
    if (!m_queue.TryPush(note)) return false;
    m_leftOut = LeftOut{};
    return true;
}

void Engine::HandOn(EngineEvent& event) {
    const bool message = event.kind == EngineEvent::Kind::Message;
    // Once the queue has room again, the count of what was left out goes first, where the
    // gap is, and only with room for this event after it.
    if (m_leftOut.datagrams > 0 && m_queue.Room() >= 2) HandOnLeftOut();
    if (m_leftOut.datagrams == 0) {
        if (message) event.number = m_nextNumber;
        if (m_queue.TryPush(event)) {
            if (message) m_nextNumber = After(m_nextNumber);
            return;
        }
    }
    ++m_leftOut.datagrams;
    if (message) ++m_leftOut.messages;
}
