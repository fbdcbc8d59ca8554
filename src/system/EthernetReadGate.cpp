/*
 * Checks the interface table against the one kept at the last full read and lets the caller skip
 * the costly full Ethernet read while the two agree.
 */
#include "system/EthernetReadGate.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <memory>

namespace vantreel {

std::optional<InterfaceMarks> ReadInterfaceMarks() {
    MIB_IF_TABLE2* listed = nullptr;
    if (GetIfTable2(&listed) != NO_ERROR || !listed) return std::nullopt;
    // FreeMibTable frees the table on every return path.
    const std::unique_ptr<MIB_IF_TABLE2, decltype(&FreeMibTable)> table(listed, &FreeMibTable);
    InterfaceMarks marks;
    marks.reserve(table->NumEntries);
    // Kept in table order, so the same rows in another order count as a change.
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        marks.push_back({row.InterfaceLuid.Value, static_cast<uint32_t>(row.Type),
                         static_cast<uint32_t>(row.OperStatus), static_cast<uint32_t>(row.MediaConnectState),
                         row.Description});
    }
    return marks;
}

bool EthernetReadGate::FullReadDue(std::optional<InterfaceMarks> listed) {
    // With kMostKeptInRow at 9, nine matching calls in a row return false and the tenth reads
    // again. An unlisted table, or none kept, always reads.
    if (listed && atLastRead_ && *listed == *atLastRead_ && keptInRow_ < kMostKeptInRow) {
        ++keptInRow_;
        return false;
    }
    atLastRead_ = std::move(listed);
    keptInRow_ = 0;
    return true;
}

}  // namespace vantreel
