#pragma once
// Whether the Ethernet state must be read in full again where the system
// cannot say when an IP interface changes. Reading every adapter with its
// addresses costs several driver queries; the interface table is one. So the
// table is listed first, and the adapters are read again only when the table
// differs from the one listed at the last full read, when it cannot be listed,
// or after a few answers in a row were kept, for what the table does not show
// (an adapter gaining or losing its IPv4 binding).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantreel {

// One row of the interface table, as far as it can change whether an up,
// physical Ethernet adapter is there.
struct InterfaceMark {
    uint64_t luid = 0;
    uint32_t type = 0;
    uint32_t operStatus = 0;
    uint32_t mediaConnectState = 0;
    std::wstring description;
    bool operator==(const InterfaceMark&) const = default;
};

using InterfaceMarks = std::vector<InterfaceMark>;

// The system's interface table (GetIfTable2), or nothing when it cannot be read.
std::optional<InterfaceMarks> ReadInterfaceMarks();

class EthernetReadGate {
public:
    // Answers kept in a row before the adapters are read anyway.
    static constexpr int kMostKeptInRow = 9;

    // True when the adapters must be read in full, given the table listed now;
    // the table is then the one the next calls compare with.
    bool FullReadDue(std::optional<InterfaceMarks> listed);
    // The full read failed: the next call reads again.
    void Forget() { atLastRead_.reset(); }

private:
    std::optional<InterfaceMarks> atLastRead_;
    int keptInRow_ = 0;
};

}  // namespace vantreel
