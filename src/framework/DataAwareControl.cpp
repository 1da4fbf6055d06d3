#include "framework/DataAwareControl.h"

#include "framework/Guard.h"

namespace framework {

void DataAwareControl::controlExit() {
    if (!runGuarded([this] { updateRecord(); })) return;
    if (OnExit) {
        auto handler = OnExit;  // the handler may replace itself
        runGuarded([&] { handler(widget()); });
    }
}

}  // namespace framework
