// SPDX-License-Identifier: GPL-3.0-or-later
// The graph's parts without a run: the reduced form a series is drawn from, the store of
// answers, the legend's layout and the place of the graph's window.
#include <QFontMetrics>
#include <QTest>
#include <cstdint>
#include <vector>

#include "UiTests.h"
#include "ui/PlotAnswers.h"
#include "ui/PlotLegend.h"
#include "ui/SeriesColumns.h"
#include "ui/WindowPlacement.h"

namespace {

/// The values that went into `columns`, as figures of one column, or an empty column.
SeriesColumns::Column Together(const std::vector<SeriesColumns::Column>& columns) {
    SeriesColumns::Column all{0, 0, 0, 0, 0};
    for (const SeriesColumns::Column& column : columns) {
        if (column.Empty()) continue;
        if (all.Empty()) {
            all = column;
            continue;
        }
        all = {all.first, column.last, std::min(all.min, column.min), std::max(all.max, column.max),
               all.count + column.count};
    }
    return all;
}

}  // namespace

class PlotTest : public QObject {
    Q_OBJECT

private slots:
    void columnsKeepEachSpansFirstLastLeastAndGreatest() {
        SeriesColumns series;
        series.Reset(4);
        // Span 1 ms: each value in a column of its own, a gap at 2 ms.
        series.Add(0, 5);
        series.Add(1, 7);
        series.Add(1, 3);
        series.Add(3, 4);
        QCOMPARE(series.SpanMs(), 1U);
        QCOMPARE(series.Columns().size(), std::size_t(4));
        const SeriesColumns::Column second = series.Columns()[1];
        QCOMPARE(second.first, 7.0f);
        QCOMPARE(second.last, 3.0f);
        QCOMPARE(second.min, 3.0f);
        QCOMPARE(second.max, 7.0f);
        QCOMPARE(second.count, 2U);
        QVERIFY(series.Columns()[2].Empty());

        // 4 ms needs a fifth column: pairs merge and the span doubles.
        series.Add(4, 9);
        QCOMPARE(series.SpanMs(), 2U);
        QCOMPARE(series.Columns().size(), std::size_t(3));
        const SeriesColumns::Column first = series.Columns()[0];
        QCOMPARE(first.first, 5.0f);
        QCOMPARE(first.last, 3.0f);
        QCOMPARE(first.min, 3.0f);
        QCOMPARE(first.max, 7.0f);
        QCOMPARE(first.count, 3U);
        // Merged with the empty column beside it, the one at 3 ms keeps its value.
        QCOMPARE(series.Columns()[1].count, 1U);
        QCOMPARE(series.Columns()[1].first, 4.0f);

        // Covering a later time merges without a value.
        series.Cover(40);
        QCOMPARE(series.SpanMs(), 16U);
        QCOMPARE(series.Columns().size(), std::size_t(1));
        QCOMPARE(series.Columns()[0].count, 5U);
        QCOMPARE(series.Columns()[0].last, 9.0f);
    }

    void columnsStayAsManyAsThePlotIsWideHoweverManyValuesCome() {
        // A day of ticks 10 ms apart, three answers each, into a plot 700 pixels wide.
        SeriesColumns series;
        series.Reset(700);
        std::uint32_t count = 0;
        float least = 0;
        float greatest = 0;
        for (std::uint32_t ms = 0; ms < 24u * 3600 * 1000; ms += 10) {
            for (int answer = 0; answer < 3; ++answer) {
                const float value = static_cast<float>((ms / 10 * 7 + answer * 13) % 101) - 50;
                series.Add(ms, value);
                least = std::min(least, value);
                greatest = std::max(greatest, value);
                ++count;
            }
            QVERIFY(series.Columns().size() <= 700);
        }
        const SeriesColumns::Column all = Together(series.Columns());
        QCOMPARE(all.count, count);
        QCOMPARE(all.min, least);
        QCOMPARE(all.max, greatest);
        QVERIFY(series.Columns().size() > 350);
        QCOMPARE(series.Capacity(), std::size_t(700));
    }

    void theStoreKeepsEveryAnswerAcrossItsBlocks() {
        AnswerStore store;
        constexpr std::uint32_t kAnswers = 5000;  // several blocks and part of one more
        for (std::uint32_t i = 0; i < kAnswers; ++i)
            store.Append(PlotAnswer{i, static_cast<std::int32_t>(i % 3), static_cast<float>(i), -1.0f});
        QCOMPARE(store.Size(), std::size_t(kAnswers));
        for (std::uint32_t i : {0u, 1023u, 1024u, 4095u, 4999u}) {
            QCOMPARE(store[i].milliseconds, i);
            QCOMPARE(store[i].server, static_cast<std::int32_t>(i % 3));
            QCOMPARE(store[i].offset, static_cast<float>(i));
        }
        // Whole blocks: never more than one block beyond what the answers need, and no copy of them.
        QVERIFY(store.Bytes() < (kAnswers + 1024) * sizeof(PlotAnswer) + 1024);
        store.Clear();
        QCOMPARE(store.Size(), std::size_t(0));
        QCOMPARE(store.Bytes(), std::size_t(0));
    }

    void theLegendShowsLabelsWholeAndElidesOnlyWhatNoRowHolds() {
        const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
        const QString longName = QStringLiteral("s1.lab (fd00:1234:5678:9abc:def0:1234:5678:9abc)");
        std::vector<LegendEntry> entries;
        for (const QString& label : {longName, QStringLiteral("s2.lab (198.18.0.2)"), QStringLiteral("offset")})
            entries.push_back({label, {}, Qt::blue, Qt::SolidLine, {}});

        // Wide enough for everything on one row: every label whole.
        int height = LayOutLegend(entries, metrics, 10, 20, 2000);
        QCOMPARE(height, metrics.height());
        for (const LegendEntry& entry : entries) {
            QCOMPARE(entry.shown, entry.label);
            QCOMPARE(entry.rect.top(), 20);
        }
        QVERIFY(entries[0].rect.right() < entries[1].rect.left());

        // As wide as the long label's own row: entries wrap but stay whole.
        const int longWidth = entries[0].rect.width();
        height = LayOutLegend(entries, metrics, 10, 20, longWidth);
        QCOMPARE(entries[0].shown, longName);
        QCOMPARE(entries[1].shown, entries[1].label);
        QVERIFY(entries[1].rect.top() > entries[0].rect.top());
        QVERIFY(height >= 2 * metrics.height());
        for (const LegendEntry& entry : entries) QVERIFY(entry.rect.right() < 10 + longWidth);

        // Narrower than the long label: it alone is cut, in the middle, keeping both ends.
        LayOutLegend(entries, metrics, 10, 20, longWidth - 60);
        QVERIFY(entries[0].shown != longName);
        QVERIFY(entries[0].shown.startsWith(QStringLiteral("s1.lab")));
        QVERIFY(entries[0].shown.endsWith(QStringLiteral("9abc)")));
        QVERIFY(entries[0].shown.contains(QChar(0x2026)));
        QCOMPARE(entries[0].label, longName);
        QCOMPARE(entries[1].shown, entries[1].label);
        QVERIFY(entries[0].rect.right() < 10 + longWidth - 60);
    }

    void theGraphGoesBesideTheDialogAndStaysOnTheScreen_data() {
        QTest::addColumn<QRect>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("room on the right") << QRect(100, 100, 420, 500) << QSize(1040, 640)
                                           << QRect(528, 100, 1040, 640);
        QTest::newRow("room on the left only") << QRect(1100, 50, 420, 500) << QSize(900, 640)
                                               << QRect(192, 50, 900, 640);
        QTest::newRow("room on neither side: as far right as the screen goes")
            << QRect(500, 100, 420, 500) << QSize(1040, 640) << QRect(560, 100, 1040, 640);
        QTest::newRow("low on the screen: moved up") << QRect(100, 700, 420, 250) << QSize(1040, 640)
                                                     << QRect(528, 360, 1040, 640);
        QTest::newRow("taller than the screen: cut to it") << QRect(100, 100, 420, 500) << QSize(1040, 1400)
                                                           << QRect(528, 0, 1040, 1000);
    }

    void theGraphGoesBesideTheDialogAndStaysOnTheScreen() {
        QFETCH(QRect, dialog);
        QFETCH(QSize, size);
        QFETCH(QRect, placed);
        const QRect screen(0, 0, 1600, 1000);
        const QRect got = PlaceBeside(dialog, size, screen);
        QCOMPARE(got, placed);
        QVERIFY(screen.contains(got));
    }
};

int RunPlotTests(int argc, char** argv) {
    PlotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "plot_test.moc"
