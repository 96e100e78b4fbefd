/*
 * Passes bytes through a block transform in one direction, fixed at construction. A writer gathers
 * input in work_, encrypts whole blocks there and sends them to the target. A reader decrypts
 * straight in the caller's buffer and uses work_ only to carry an incomplete block to its next
 * call. In both modes pending_ counts the valid bytes at the front of work_.
 */
#include "XlsAdapter/crypto/CryptoStream.h"

#include <algorithm>
#include <cstring>

#include "Core/base/VexiloException.h"

namespace Vexilo {

TCryptoStream::TCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform, TCryptoStreamMode mode)
    : stream_(stream), transform_(std::move(transform)), mode_(mode) {
  blockSize_ = transform_->GetBlockSize();
  // A block larger than a chunk could never be encrypted by EncryptPending.
  if (blockSize_ <= 0 || blockSize_ > kChunkSize) throw ERangeError(u"Invalid block size");
  // The size is taken once, and Read compares the source's position with it to recognise the final
  // block.
  if (mode_ == TCryptoStreamMode::Read) sourceSize_ = stream_.GetSize();
}

TCryptoStream::~TCryptoStream() {
  // An exception leaving a destructor would end the program.
  try {
    Finish();
  } catch (...) {
  }
}

void TCryptoStream::Finish() {
  if (finished_ || mode_ != TCryptoStreamMode::Write) return;
  // Set before encrypting, so that after a failure the destructor does not try the final block
  // again.
  finished_ = true;
  EncryptPending(true);
}

// Encrypts whole blocks of the pending bytes, at most one chunk at a time, and writes them out; a
// final call also takes the partial block, zero-padded.
void TCryptoStream::EncryptPending(bool final) {
  while (pending_ >= blockSize_) {
    const int32_t take = pending_ > kChunkSize ? kChunkSize : pending_ / blockSize_ * blockSize_;
    int32_t done = 0;
    transform_->Encrypt(work_.data(), take, done, false, kWorkSize);
    WriteStreamBuffer(stream_, work_.data(), done);
    std::memmove(work_.data(), work_.data() + take, static_cast<size_t>(pending_ - take));
    pending_ -= take;
  }
  if (final && pending_ > 0) {
    int32_t done = 0;
    transform_->Encrypt(work_.data(), pending_, done, true, kWorkSize);
    WriteStreamBuffer(stream_, work_.data(), done);
    pending_ = 0;
  }
}

int64_t TCryptoStream::Write(const void* buffer, int64_t total) {
  if (mode_ != TCryptoStreamMode::Write || finished_) throw EVexiloException(u"Unsupported operation.");
  if (total <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t count = static_cast<size_t>(total);
  while (count > 0) {
    // Less than a block is pending at this point, at most 4,095 bytes, so work_ has room for at
    // least 1,025 and the loop advances.
    const size_t take = std::min(count, static_cast<size_t>(kWorkSize - pending_));
    std::memcpy(work_.data() + pending_, bytes, take);
    pending_ += static_cast<int32_t>(take);
    bytes += take;
    count -= take;
    EncryptPending(false);
  }
  return total;
}

// May return less than asked before the end: a request for 100 bytes with 16-byte blocks yields
// 96, and the other 4 start the next call.
int64_t TCryptoStream::Read(void* buffer, int64_t total) {
  if (mode_ != TCryptoStreamMode::Read) throw EVexiloException(u"Unsupported operation.");
  if (total <= 0) return 0;
  const size_t count = static_cast<size_t>(total);
  auto* out = static_cast<uint8_t*>(buffer);
  const size_t carried = std::min(count, static_cast<size_t>(pending_));
  std::memcpy(out, work_.data(), carried);
  std::memmove(work_.data(), work_.data() + carried, static_cast<size_t>(pending_) - carried);
  pending_ -= static_cast<int32_t>(carried);
  size_t have = carried;
  while (have < count) {
    // A source may deliver less than requested, so reading goes on until the buffer is full or
    // nothing comes.
    const int64_t got = stream_.Read(out + have, static_cast<int64_t>(count - have));
    if (got <= 0) break;
    have += static_cast<size_t>(got);
  }
  const bool final = stream_.GetPosition() >= sourceSize_;
  size_t toDecrypt = final ? have : have / static_cast<size_t>(blockSize_) * static_cast<size_t>(blockSize_);
  // Keep the partial block for the next call (it joins what was still pending).
  const size_t rest = have - toDecrypt;
  if (rest > 0) {
    // The bytes put back precede those still pending in the source, so they go in front.
    std::memmove(work_.data() + rest, work_.data(), static_cast<size_t>(pending_));
    std::memcpy(work_.data(), out + toDecrypt, rest);
    pending_ += static_cast<int32_t>(rest);
  }
  size_t decrypted = 0;
  while (decrypted < toDecrypt) {
    // The transform counts in 32 bits, so larger requests are split, and only the last piece may
    // be flagged as final.
    const int32_t piece = static_cast<int32_t>(std::min<size_t>(toDecrypt - decrypted, 1u << 30));
    int32_t done = 0;
    transform_->Decrypt(out + decrypted, piece, done, final && decrypted + piece == toDecrypt);
    decrypted += static_cast<size_t>(piece);
  }
  return static_cast<int64_t>(toDecrypt);
}

int64_t TCryptoStream::Seek(int64_t, TSeekOrigin) { throw EVexiloException(u"Unsupported operation."); }

int64_t TCryptoStream::GetSize() { throw EVexiloException(u"Unsupported operation."); }

void TCryptoStream::SetSize(int64_t) { throw EVexiloException(u"Unsupported operation."); }

}  // namespace Vexilo
