// Opening the game in the user's default browser once the listener is up. The launch is only
// started: nothing waits for it, and every failure (no opener, no browser) is ignored, since the
// logged URL can always be opened by hand.
#pragma once

#include <string>

namespace belvane {

void openBrowser(const std::string& url);

} // namespace belvane
