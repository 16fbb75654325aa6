#include "common/secret_memory.h"

#include <cstring>
#include <sys/prctl.h>

namespace {

int hold_count = 0;
int dumpable_before = 1;  // as the first hold found it

// A plain memset of a buffer about to be freed may be dropped by the optimiser.
void Zero(void* data, size_t size) {
  if (size > 0) explicit_bzero(data, size);
}

}  // namespace

void WipeBytes(QByteArray& bytes) {
  // data_ptr() does not detach: a shared buffer is left to its other holders.
  if (!bytes.data_ptr().isShared() && bytes.data_ptr().data() != nullptr)
    Zero(bytes.data_ptr().data(), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

void WipeText(QString& text) {
  if (!text.data_ptr().isShared() && text.data_ptr().data() != nullptr)
    Zero(text.data_ptr().data(), static_cast<size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

SecretHold::SecretHold() {
  if (hold_count++ > 0) return;
  dumpable_before = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

SecretHold::~SecretHold() {
  // A process that was not dumpable to begin with (set-user-ID, say) stays so.
  if (--hold_count == 0 && dumpable_before == 1) prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}
