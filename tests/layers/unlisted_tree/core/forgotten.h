#pragma once
// Left out of the fixture library's list.
