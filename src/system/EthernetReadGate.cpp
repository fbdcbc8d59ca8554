#include "system/EthernetReadGate.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

namespace vantreel {

std::optional<InterfaceMarks> ReadInterfaceMarks() {
    MIB_IF_TABLE2* table = nullptr;
    if (GetIfTable2(&table) != NO_ERROR || !table) return std::nullopt;
    InterfaceMarks marks;
    marks.reserve(table->NumEntries);
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        marks.push_back({row.InterfaceLuid.Value, static_cast<uint32_t>(row.Type),
                         static_cast<uint32_t>(row.OperStatus), static_cast<uint32_t>(row.MediaConnectState),
                         row.Description});
    }
    FreeMibTable(table);
    return marks;
}

bool EthernetReadGate::FullReadDue(std::optional<InterfaceMarks> listed) {
    if (listed && atLastRead_ && *listed == *atLastRead_ && keptInRow_ < kMostKeptInRow) {
        ++keptInRow_;
        return false;
    }
    atLastRead_ = std::move(listed);
    keptInRow_ = 0;
    return true;
}

}  // namespace vantreel
