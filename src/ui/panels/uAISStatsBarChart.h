#pragma once

// The bar chart of the AIS log viewer's statistics: one bar per recorded message type, scaled
// to the largest count, with the counts along the top and the types along the bottom.

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>

class TAISStatsBarChart : public QWidget {
public:
    explicit TAISStatsBarChart(QWidget* aParent = nullptr);

    void ClearCounts();
    // Stores the count of the type's bar (a negative count as 0) without repainting; a type
    // without a bar is ignored.
    void SetMessageCount(std::int32_t aMessageType, std::int32_t aCount);
    // Every bar from the dictionary (0 for a missing type, all 0 without one), then repaints.
    void UpdateFromDictionary(const std::map<std::int32_t, std::int32_t>* aCounts);

    std::int32_t Count(int aIndex) const { return fCounts[static_cast<std::size_t>(aIndex)]; }
    std::int32_t _MaxCount() const;
    static int _IndexFromMessageType(std::int32_t aMessageType);
    static std::int32_t _MessageTypeFromIndex(int aIndex);

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    std::array<std::int32_t, 8> fCounts{};
};
