"""The recorder simulator. Its ciphers are the peers' shared ones, in tools/peercrypt."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "peercrypt"))
