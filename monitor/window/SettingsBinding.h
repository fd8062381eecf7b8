#pragma once

#include <QObject>
#include <functional>
#include <vector>

struct MonitorSettings;
struct WindowControls;

// The window's boxes bound to the settings model, one row per control: each writes its field as it
// changes, and is filled from it at load. Gone before the model, so boxes taken down with the window
// write nowhere.
class SettingsBinding : public QObject
{
public:
    // The model takes what the boxes show now.
    SettingsBinding(const WindowControls& ui, MonitorSettings& model);

    // The boxes write back into the model as they are filled, so they are filled from a copy. The
    // lists' stored entries are added to any shown already.
    void Fill(const MonitorSettings& loaded);

private:
    std::vector<std::function<void(const MonitorSettings&)>> m_fill;
};
