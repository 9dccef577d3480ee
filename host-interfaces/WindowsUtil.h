#pragma once

#include <string>

namespace Vosk::Dodivizod::Analysis {

/// Operating-system services of the host. Any thread may use them.
class WindowsUtil {
public:
    /// A new text such as "{B8E8CD4E-A93D-4D0A-9DF0-4213B6273B04}", unique across threads and processes.
    static std::string MakeGuid();
};

}  // namespace Vosk::Dodivizod::Analysis
