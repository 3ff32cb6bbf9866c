// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// The engine: the one thread that reads the sockets, answers, sends the requests, and
/// hands every datagram on to the report stage. It never waits for a name, a text or
/// the screen.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "endpoint/EndpointOptions.h"
#include "endpoint/NtsClient.h"
#include "endpoint/OwnAddress.h"
#include "endpoint/ReportQueue.h"
#include "endpoint/ReportedMessage.h"
#include "endpoint/RequestSender.h"
#include "endpoint/SendFailures.h"
#include "platform/AsyncSocket.h"
#include "platform/DatagramBatch.h"
#include "platform/ReplyBatch.h"
#include "platform/WakeFd.h"

/// Size of the receive buffer; of a longer datagram only its length is used: it is no NTP.
constexpr int kReceiveBufferLength = 1024;
/// Datagrams read per wake-up at most; the rest wait for the next one.
constexpr std::size_t kReceiveBatch = 32;
/// While a count of datagrams left out waits for room in the queue, the engine looks for
/// that room this often, even when nothing arrives.
constexpr int kLeftOutRetryMs = 10;

class Engine {
public:
    /// Works `socket` and `socket6`, the IPv4 and IPv6 sockets (opened by their owner; either
    /// may stay closed), with `options`' clock and resolver (the runs' names on `runNames`,
    /// others on shares of `pool`), dropping what comes from `own`, and hands what it takes
    /// in to `queue`. Both sockets are read the same way, by Receive.
    Engine(CAsyncSocket& socket, CAsyncSocket& socket6, const EndpointOptions& options, ResolverPool& pool,
           ResolverPool::Share& runNames, OwnAddress& own, ReportQueue& queue);

    /// From any thread: a request to `server` for server `index` of the run (-1: none), the
    /// start of the run `book` tells of and the end of a run. The engine's thread carries
    /// them out in the order asked.
    void PostQuery(std::string server, int index);
    void PostBeginRun(std::shared_ptr<const RunBook> book);
    void PostStopRun();
    /// From any thread: stamps to the nanosecond (`fine`) or to the whole millisecond from
    /// the next datagram and the next request on.
    void SetFine(bool fine) { m_fine.store(fine); }
    /// From any thread: the NTS settings the next run started goes with.
    void PostNts(NtsSettings settings);
    /// From any thread: key exchanges under way, and NTP server names they gave awaited.
    int NtsBusy() const { return m_nts.Busy(); }
    /// From any thread: RunOnce returns false from now on.
    void Stop();

    /// Waits up to `timeoutMs` (-1: until something happens) for a datagram, an order or a
    /// name, and handles what came. False once stopped.
    bool RunOnce(int timeoutMs);
    /// Reads what waits on `socket`, answers it from there, and hands it on.
    void Receive(CAsyncSocket& socket);
    /// Answers and hands on `datagrams` as if they had been read now from the IPv4 socket.
    void Take(const std::vector<ReceivedDatagram>& datagrams);
private:
    /// Answers from `socket` and hands on `datagrams`, read at `readAt` (UTC; the arrival
    /// of those the kernel did not stamp) and `readAtMonotonic`.
    void Handle(CAsyncSocket& socket, const std::vector<ReceivedDatagram>& datagrams, const timespec& readAt,
                std::chrono::steady_clock::time_point readAtMonotonic);

    struct Order {
        enum class Kind { Query, BeginRun, StopRun, Nts } kind;
        std::string server;
        int index = -1;
        std::shared_ptr<const RunBook> book;
        NtsSettings nts{};
    };

    void Post(Order order);
    void CarryOutOrders();
    /// Hands `event` on; counts it as left out when the queue is full.
    void HandOn(EngineEvent& event);
    /// Hands on the count of what was left out, once there is room for it; true then.
    bool HandOnLeftOut();
    /// Hands on the requests that did not leave.
    void ShowFailures();
    /// Hands on the key exchanges that ended.
    void ShowExchanges();
    /// The clock now, as a UTC time.
    timespec ClockNow() { return m_options.clock->ReadTimespec(); }
    void SendReplies(CAsyncSocket& socket, bool fine);

    CAsyncSocket& m_socket;
    CAsyncSocket& m_socket6;
    const EndpointOptions& m_options;
    std::atomic<bool> m_fine;
    /// What our fine replies say of the clock, measured once.
    const std::int8_t m_precision;
    OwnAddress& m_own;
    ReportQueue& m_queue;
    SendFailures m_failures;
    RequestSender m_requests;
    NtsClient m_nts;
    DatagramBatch m_batch{kReceiveBatch, kReceiveBufferLength};
    ReplyBatch m_replies{kReceiveBatch, kNTPHeaderLength};
    /// What the datagrams of the batch being handled become, until their replies are gone.
    std::vector<EngineEvent> m_handled;
    int m_nextNumber;
    LeftOut m_leftOut;

    std::mutex m_ordersMutex;
    std::vector<Order> m_orders;  ///< guarded by m_ordersMutex
    std::vector<Order> m_carrying;
    WakeFd m_ordersWake;
    std::atomic<bool> m_stopped{false};
};
