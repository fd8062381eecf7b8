#include "monitor/window/frmAbout.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace
{

// A picture of the widget as it stands on the screen, its window mask applied.
QImage picture(QWidget* w)
{
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!w->mask().isEmpty()) {
        QImage clipped(img.size(), QImage::Format_ARGB32);
        clipped.fill(Qt::transparent);
        QPainter p(&clipped);
        p.setClipRegion(w->mask());
        p.drawImage(0, 0, img);
        img = clipped;
    }
    return img;
}

} // namespace

// Writes the pictures the README shows. Run on a real display:
//   TAVISENT_SCREENSHOT_DIR=docs xvfb-run -a build/bin/window_tests --gtest_filter='Screenshots.*'
class Screenshots : public WindowTest
{
};

TEST_F(Screenshots, MainWindowAndAboutBox)
{
    const QString dir = qEnvironmentVariable("TAVISENT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set TAVISENT_SCREENSHOT_DIR to write the pictures";
    QDir().mkpath(dir);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(200);
    ASSERT_TRUE(picture(form.get()).save(dir + "/main-window.png"));

    ui->hover(ui->menu(0));
    ui->click(ui->menu(10));
    frmAbout* about = ui->aboutBox();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    QTest::qWait(200);
    ASSERT_TRUE(picture(about).save(dir + "/about.png"));
    ui->click(about->cmdOK);
}
