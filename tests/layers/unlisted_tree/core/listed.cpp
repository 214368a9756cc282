// Listed by the fixture library.
