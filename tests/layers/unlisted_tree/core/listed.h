#pragma once
// Listed by the fixture library.
