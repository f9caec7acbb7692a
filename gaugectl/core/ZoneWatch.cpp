#include "gaugectl/core/ZoneWatch.h"

#include "gaugectl/core/GaugeLook.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>

namespace gaugectl {

ZoneWatch::ZoneWatch()
    : m_clock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    })
{
}

void ZoneWatch::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

const BandZone* ZoneWatch::zoneAt(const GaugeLook& look, double value)
{
    const BandZone* found = nullptr;
    // The look keeps its bands in reverse stream order; a later band replaces an earlier one only
    // where it is more severe.
    for (auto band = look.bands.rbegin(); band != look.bands.rend(); ++band) {
        if (!band->zone)
            continue;
        const double end = band->firstValue + band->valueSpan;
        const double low = std::min(band->firstValue, end);
        const double high = std::max(band->firstValue, end);
        if (!(value >= low && value <= high))
            continue;
        if (!found || band->zone->severity > found->severity)
            found = &*band->zone;
    }
    return found;
}

void ZoneWatch::update(const GaugeLook* look, const std::function<double(size_t)>& valueAt, bool announce)
{
    const bool zoned = look && std::any_of(look->bands.begin(), look->bands.end(), [](const BandLook& b) { return b.zone.has_value(); });
    if (!zoned && m_zones.empty())
        return;   // the usual case of a look without zones costs one look at its bands
    std::set<std::string, std::less<>> seen;
    for (size_t i = 0; zoned && i < look->needles.size(); ++i) {
        const PointerLook& needle = look->needles[i];
        if (needle.follows || !seen.insert(needle.instanceName).second)
            continue;
        const BandZone* now = zoneAt(*look, valueAt(i));
        const auto before = m_zones.find(needle.instanceName);
        if (now ? before != m_zones.end() && before->second == *now : before == m_zones.end())
            continue;
        Change change { QString::fromStdString(needle.instanceName), now ? *now : BandZone {}, false };
        if (now) {
            m_zones.insert_or_assign(needle.instanceName, *now);
            change.announce = announce && now->severity != BandZone::Severity::Normal && mayAnnounce(needle.instanceName, *now);
        } else {
            m_zones.erase(before);
        }
        m_changes.push_back(std::move(change));
    }
    // Needles that stood in a zone and are no longer watched have left it.
    for (auto it = m_zones.begin(); it != m_zones.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        m_changes.push_back({ QString::fromStdString(it->first), BandZone {}, false });
        it = m_zones.erase(it);
    }
}

bool ZoneWatch::mayAnnounce(const std::string& needle, const BandZone& zone)
{
    const int64_t now = m_clock();
    // Announcements too old to hold anything back are forgotten, so that the record stays small.
    std::erase_if(m_announced, [&](const auto& entry) { return now - entry.second >= kRepeatAfterMs; });
    const auto [it, added] = m_announced.try_emplace({ needle, zone.name }, now);
    return added;
}

std::vector<ZoneWatch::Change> ZoneWatch::takeChanges()
{
    return std::exchange(m_changes, {});
}

const BandZone* ZoneWatch::zoneOf(std::string_view needle) const
{
    const auto it = m_zones.find(needle);
    return it == m_zones.end() ? nullptr : &it->second;
}

} // namespace gaugectl
