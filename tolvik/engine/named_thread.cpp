#include "engine/named_thread.h"

#include <pthread.h>

namespace tolvik {

void set_current_thread_name(const std::string& name) {
    // Linux keeps at most 15 characters of a thread name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace tolvik
