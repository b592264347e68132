// grab-screen FILE.png [X Y WIDTH HEIGHT]: saves what the X display shows, or a part of it.
// Used by take-screenshot.sh to picture the window for the user guide.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: grab-screen FILE.png [X Y WIDTH HEIGHT]\n");
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap picture = argc == 6 ? screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]),
                                                         std::atoi(argv[4]), std::atoi(argv[5]))
                                    : screen->grabWindow(0);
  if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "grab-screen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
