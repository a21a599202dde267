#pragma once
// Two recordings of the same run compared row by row, column by column, but for the columns
// that differ between any two recordings (a name, the moments, each write's key).

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "tests/support/ExperimentDatabase.h"

inline void ExpectSameRows(const std::vector<ExperimentDatabase::Row>& expected,
                           const std::vector<ExperimentDatabase::Row>& actual,
                           const QStringList& ignored, const char* table) {
    ASSERT_EQ(actual.size(), expected.size()) << table;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (const auto& [column, value] : expected[i]) {
            if (ignored.contains(column)) continue;
            EXPECT_EQ(actual[i].at(column).toString().toStdString(), value.toString().toStdString())
                << table << " row " << i + 1 << " column " << column.toStdString();
        }
    }
}
