/*
 * Registers the compiled-in resource set named pictures when called.
 */
#include "pictures.h"

#include <QtGlobal>

void initPictures()
{
    Q_INIT_RESOURCE(pictures);
}
