#pragma once

#include "devices/Rotinas.h"
#include "platform_devices/DeviceTestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

// Private port settings, a private working folder (PORT.INI) and the warnings the routines
// showed, for the tests of the port routines.
class RotinasFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHandler = fl::devices::setWarningHandler([this](const QString &t) { warnings << t; });
    }
    void TearDown() override { fl::devices::setWarningHandler(m_previousHandler); }

    QString portIni() const { return PastaTemporaria() + QStringLiteral("PORT.INI"); }

    fl::testing::ScopedPortConfig config;
    fl::testing::ScopedTempFolder tmp;
    QStringList warnings;

private:
    fl::devices::WarningHandler m_previousHandler;
};
