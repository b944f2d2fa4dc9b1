#include "ui/resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void init_fervandix_images() {
    Q_INIT_RESOURCE(fervandix_images);
}

namespace fervandix::ui {

void register_resources() {
    init_fervandix_images();
}

} // namespace fervandix::ui
