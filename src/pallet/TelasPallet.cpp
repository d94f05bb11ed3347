/*
 * Keeps two process-wide registries, the sub-screen factories and the label job starter, so that
 * the pallet screen can use modules it does not link to directly. An empty entry counts as absent:
 * creation then returns null and a label job is dropped silently, so callers ask the has functions
 * first when they need to know.
 */
#include "pallet/TelasPallet.h"

#include <QDialog>
#include <map>

namespace fl::pallet {

namespace {

std::map<SubScreen, SubScreenFactory> &factories()
{
    // Built on first use, so registration also works during static initialisation.
    static std::map<SubScreen, SubScreenFactory> f;
    return f;
}

LabelJobStarter &starter()
{
    static LabelJobStarter s;
    return s;
}

} // namespace

void registerSubScreen(SubScreen screen, SubScreenFactory factory)
{
    factories()[screen] = std::move(factory);
}

void unregisterSubScreen(SubScreen screen)
{
    factories().erase(screen);
}

bool hasSubScreen(SubScreen screen)
{
    const auto it = factories().find(screen);
    return it != factories().end() && it->second;
}

std::unique_ptr<QDialog> createSubScreen(SubScreen screen, TF_Pallet &owner)
{
    const auto it = factories().find(screen);
    if (it == factories().end() || !it->second)
        return nullptr;
    return it->second(owner);
}

void setLabelJobStarter(LabelJobStarter s)
{
    starter() = std::move(s);
}

bool hasLabelJobStarter()
{
    return static_cast<bool>(starter());
}

void startLabelJob(const LabelJobRequest &request)
{
    if (starter())
        starter()(request);
}

} // namespace fl::pallet
