#pragma once

// Which zone of its look each needle stands in, the changes of it for a view to signal, and which
// of them assistive technology is told of. Kept once for the widget and the Qt Quick item, in their
// GaugeModel. Internal to the library (exported for gaugequick and tests).
//
// The rules:
// - A needle's zone follows the value it was sent, not where it stands on its way there, so that a
//   moving needle changes zone once; needles that hold another's extreme have no zone of their own.
// - Every change of a needle's zone is one change, leaving all zones included (an empty name); a
//   needle whose zone stays the same makes none.
// - Entering a warning or critical zone through a value set is announced, but the same needle's
//   entry into the same zone again is not within kRepeatAfterMs of the last announcement: a needle
//   dithering on a zone's edge is announced once. A new look announces nothing.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/LookExtras.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gaugectl {

struct GaugeLook;

class GAUGECORE_EXPORT ZoneWatch {
public:
    // How long after an announcement the same needle entering the same zone is not announced again.
    static constexpr int64_t kRepeatAfterMs = 10000;

    // A needle's zone changed; a zone with an empty name is none.
    struct Change {
        QString needle;       // the needle's instance name
        BandZone zone;        // where it now stands
        bool announce = false;   // the entry is told to assistive technology
    };
    // Milliseconds on a steady clock.
    using Clock = std::function<int64_t()>;

    ZoneWatch();

    // The zone at value on look's scale: of the range bands with a zone whose values hold it, the
    // most severe, the first in the look's stream order among equals; null where none does.
    static const BandZone* zoneAt(const GaugeLook& look, double value);

    // Looks again at every needle of look (null: none is shown), each at the value valueAt gives
    // for its index, and keeps the changes; announce where a value was set, not where a look was
    // shown.
    void update(const GaugeLook* look, const std::function<double(size_t)>& valueAt, bool announce);
    // The changes since the last call, in the order they came.
    std::vector<Change> takeChanges();
    // The zone the needle named needle stands in; null where it stands in none.
    const BandZone* zoneOf(std::string_view needle) const;

    // For tests: the clock that times announcements.
    void setClock(Clock clock);

private:
    bool mayAnnounce(const std::string& needle, const BandZone& zone);

    std::map<std::string, BandZone, std::less<>> m_zones;   // needles in a zone, by name
    std::map<std::pair<std::string, QString>, int64_t> m_announced;   // by needle and zone: when
    std::vector<Change> m_changes;
    Clock m_clock;
};

} // namespace gaugectl
