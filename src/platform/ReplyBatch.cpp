// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyBatch.h"

#include <cstring>

// Gathers datagrams of equal size in arrays sized once, where each message header points at the
// payload, address, vector and control room of its own index. Add fills the next slot, Overwrite
// patches the queued payloads, and SendFrom passes the headers to one call. Add must not resize
// the arrays, or those pointers would dangle.
ReplyBatch::ReplyBatch(std::size_t capacity, std::size_t length)
    : m_length(length), m_data(capacity * length), m_to(capacity),
      m_vectors(capacity),
      m_control(capacity * kReplySourceControlBytes),
      m_headers(capacity) {}

bool ReplyBatch::Add(const void* data, const NetAddress& to, const ReplySource& from) {
    if (m_count == m_headers.size()) return false;
    unsigned char* slot = m_data.data() + m_count * m_length;
    std::memcpy(slot, data, m_length);
    m_to[m_count] = to;
    m_vectors[m_count] = iovec{slot, m_length};
    msghdr& h = m_headers[m_count].msg_hdr;
    // Clears the control fields an earlier batch may have left, which a reply without a source
    // does not set.
    h = msghdr{};
    h.msg_name = m_to[m_count].Sockaddr();
    h.msg_namelen = to.Length();
    h.msg_iov = &m_vectors[m_count];
    h.msg_iovlen = 1;
    unsigned char* control = m_control.data() + m_count * kReplySourceControlBytes;
    const std::size_t controlBytes = WriteReplySource(from, control);
    if (controlBytes > 0) {
        h.msg_control = control;
        h.msg_controllen = controlBytes;
    }
    ++m_count;
    return true;
}

void ReplyBatch::Overwrite(std::size_t offset, const void* bytes, std::size_t length) {
    // Subtracting avoids a wrapping sum: with 48-byte datagrams, offset 40 allows 8 bytes, and 9
    // writes nothing.
    if (offset > m_length || length > m_length - offset) return;
    for (std::size_t i = 0; i < m_count; ++i) std::memcpy(m_data.data() + i * m_length + offset, bytes, length);
}

int ReplyBatch::SendFrom(SocketCalls& calls, int fd, std::size_t first) {
    return calls.SendMany(fd, m_headers.data() + first, static_cast<unsigned>(m_count - first), MSG_NOSIGNAL);
}
