#pragma once
// The five primitive viewers' scenes, without their windows.
#include "bandview_scene.h"
#include "conicview_scene.h"
#include "globeview_scene.h"
#include "luneview_scene.h"
#include "ringview_scene.h"
